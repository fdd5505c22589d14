#pragma once

#include <QObject>
#include <QString>

namespace zaz {

class LoginStart;
class SettingsStore;

// The setting that says whether an announced reminder also shows as a desktop
// notification (a boolean, true when unset).
inline const QString reminderNotificationsKey = QStringLiteral("reminderNotifications");

// What the settings window shows and changes, apart from its widgets: starting at login,
// the sound at the end of a countdown and with each reminder, desktop notifications of
// reminders, and where the reminders live (this computer, a
// folder of the user's, or the CalDAV account that CalDavSetup edits). Each change is
// stored at once and read back by the next start. Choosing another place deletes nothing.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    // Both must outlive the model.
    SettingsModel(SettingsStore &settings, LoginStart &loginStart, QObject *parent = nullptr);

    bool startsAtLogin() const;
    // False, with the reason as the problem, when the desktop's entry could not be written.
    bool setStartsAtLogin(bool on);

    bool focusEndSound() const;
    void setFocusEndSound(bool on);

    bool reminderNotifications() const;
    void setReminderNotifications(bool on);

    // The folder of list folders (a vdir) the user chose for the reminders, as set, and
    // kept while they live elsewhere; empty when none was chosen.
    QString remindersFolder() const;
    // Keeps the reminders in `folder`. False, with the reason as the problem, for anything
    // but an existing folder other than the top of the file system.
    bool setRemindersFolder(const QString &folder);

    enum class Place { ThisComputer, Folder, CalDav };
    Place remindersPlace() const;
    // Keeps the reminders in the program's own folder on this computer; the folder and
    // the account chosen before stay for later.
    void useThisComputer();
    // Keeps the reminders on the CalDAV server of the stored account; false, changing
    // nothing, when no account is stored yet.
    bool useCalDavAccount();

    // What went wrong with the last change; empty when it worked.
    QString problem() const { return m_problem; }

signals:
    // A value or the problem changed.
    void changed();
    // The reminders are to be read from another place.
    void remindersPlaceChanged();

private:
    void setProblem(const QString &problem);

    SettingsStore &m_settings;
    LoginStart &m_loginStart;
    QString m_problem;
};

} // namespace zaz
