#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zaz {

class SettingsModel;

// The program's one settings window: starting at login, the sound at the end of a
// countdown, and where the reminders live (this computer, or a folder of list folders
// chosen with a folder dialog). Changes apply at once; there is nothing to confirm.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // Asks the user for an existing folder, starting at `start`; empty when cancelled.
    using ChooseFolder = std::function<QString(QWidget *parent, const QString &start)>;

    // The system's folder dialog.
    static ChooseFolder systemFolderDialog();

    SettingsWindow(SettingsModel &model, ChooseFolder folderDialog, QWidget *parent = nullptr);

    QCheckBox *loginStartBox() const { return m_loginStart; }
    QCheckBox *soundBox() const { return m_sound; }
    QRadioButton *thisComputerButton() const { return m_thisComputer; }
    QRadioButton *folderButton() const { return m_folder; }
    QPushButton *chooseFolderButton() const { return m_chooseFolder; }
    QLabel *folderLabel() const { return m_folderPath; }
    QLabel *problemLabel() const { return m_problem; }

private:
    void showModel();
    void chooseFolder();

    SettingsModel &m_model;
    ChooseFolder m_chooseFolderDialog;
    QCheckBox *m_loginStart;
    QCheckBox *m_sound;
    QRadioButton *m_thisComputer;
    QRadioButton *m_folder;
    QLabel *m_folderPath;
    QPushButton *m_chooseFolder;
    QLabel *m_problem;
};

} // namespace zaz
