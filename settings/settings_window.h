#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zaz {

class CalDavSetup;
class SettingsModel;

// The program's one settings window: starting at login, the sound at the end of a
// countdown and with each reminder, desktop notifications of reminders, and where the reminders live (this computer, a
// folder of list folders chosen with a folder dialog, or a CalDAV server: its address, user name and password, a button
// that connects, and the collection for new reminders). Changes apply at once; there is
// nothing to confirm, except that a server's account counts once the server accepts it.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // Asks the user for an existing folder, starting at `start`; empty when cancelled.
    using ChooseFolder = std::function<QString(QWidget *parent, const QString &start)>;

    // The system's folder dialog.
    static ChooseFolder systemFolderDialog();

    // Both models must outlive the window.
    SettingsWindow(SettingsModel &model, CalDavSetup &calDav, ChooseFolder folderDialog, QWidget *parent = nullptr);

    QCheckBox *loginStartBox() const { return m_loginStart; }
    QCheckBox *soundBox() const { return m_sound; }
    QCheckBox *notificationsBox() const { return m_notifications; }
    QRadioButton *thisComputerButton() const { return m_thisComputer; }
    QRadioButton *folderButton() const { return m_folder; }
    QPushButton *chooseFolderButton() const { return m_chooseFolder; }
    QLabel *folderLabel() const { return m_folderPath; }
    QLabel *problemLabel() const { return m_problem; }
    QRadioButton *calDavButton() const { return m_calDav; }
    QWidget *calDavForm() const { return m_calDavForm; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *removeAccountButton() const { return m_removeAccount; }
    QComboBox *collectionBox() const { return m_collection; }
    QLabel *calDavStatusLabel() const { return m_calDavStatus; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCalDavForm();
    void showModel();
    void showCalDav();
    void showAccount();
    void chooseFolder();
    void chooseCalDav();
    void connectAccount();

    SettingsModel &m_model;
    CalDavSetup &m_calDavSetup;
    ChooseFolder m_chooseFolderDialog;
    QCheckBox *m_loginStart;
    QCheckBox *m_sound;
    QCheckBox *m_notifications;
    QRadioButton *m_thisComputer;
    QRadioButton *m_folder;
    QLabel *m_folderPath;
    QPushButton *m_chooseFolder;
    QRadioButton *m_calDav;
    QWidget *m_calDavForm = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_removeAccount = nullptr;
    QComboBox *m_collection = nullptr;
    QLabel *m_calDavStatus = nullptr;
    // The server was chosen while no account is stored: the form shows until one is.
    bool m_calDavChosen = false;
    QLabel *m_problem;
};

} // namespace zaz
