/*
 * Keeps each setting in the SettingsStore and reports through two signals. Every successful change
 * also clears the problem, and setProblem always emits changed, so the window redraws even where a
 * setter emits nothing itself. remindersPlaceChanged is emitted only when the stored place really
 * switches or a new folder is stored. The place comes from configuredRemindersPlace, but Folder
 * with no folder path stored counts as this computer.
 */
#include "settings/settings_model.h"

#include "dashboard/focus/focus_settings.h"
#include "platform/login_start.h"
#include "platform/settings_store.h"
#include "reminders/reminders_store_factory.h"

#include <QDir>
#include <QFileInfo>

namespace zaz {

SettingsModel::SettingsModel(SettingsStore &settings, LoginStart &loginStart, QObject *parent)
    : QObject(parent), m_settings(settings), m_loginStart(loginStart)
{
}

bool SettingsModel::startsAtLogin() const
{
    return m_loginStart.enabled();
}

bool SettingsModel::setStartsAtLogin(bool on)
{
    QString error;
    // The login entry's error text goes into the problem. On success the problem is cleared, which
    // is also what makes the window reread the checkbox.
    if (!m_loginStart.setEnabled(on, &error)) {
        setProblem(QStringLiteral("ログイン時の起動を変更できませんでした（%1）").arg(error));
        return false;
    }
    setProblem({});
    return true;
}

bool SettingsModel::focusEndSound() const
{
    return m_settings.readBool(focusEndSoundKey, true);
}

void SettingsModel::setFocusEndSound(bool on)
{
    m_settings.setValue(focusEndSoundKey, on);
    // Clearing the problem is this setter's only changed signal.
    setProblem({});
}

bool SettingsModel::reminderNotifications() const
{
    return m_settings.readBool(reminderNotificationsKey, true);
}

void SettingsModel::setReminderNotifications(bool on)
{
    m_settings.setValue(reminderNotificationsKey, on);
    setProblem({});
}

QString SettingsModel::remindersFolder() const
{
    return configuredRemindersFolder(m_settings);
}

bool SettingsModel::setRemindersFolder(const QString &folder)
{
    const QFileInfo chosen(folder);
    // Rejects relative paths, paths that are not existing folders, and the root, so "/" fails even
    // though it exists.
    if (!chosen.isAbsolute() || !chosen.isDir() || QDir(folder).isRoot()) {
        setProblem(QStringLiteral("「%1」はリマインダーのフォルダにできません").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The path is cleaned before it is compared with the stored folder and before it is stored.
    const QString path = QDir::cleanPath(chosen.absoluteFilePath());
    setProblem({});
    // The same folder already in use stores nothing and emits no place signal, so the reminders
    // are not read afresh.
    if (path == remindersFolder() && configuredRemindersPlace(m_settings) == RemindersPlace::Folder)
        return true;
    m_settings.setValue(remindersFolderKey, path);
    // Both the folder and the place are written before the signals, so listeners read the new
    // place.
    setRemindersPlace(m_settings, RemindersPlace::Folder);
    emit remindersPlaceChanged();
    emit changed();
    return true;
}

SettingsModel::Place SettingsModel::remindersPlace() const
{
    switch (configuredRemindersPlace(m_settings)) {
    case RemindersPlace::CalDav:
        return Place::CalDav;
    case RemindersPlace::ThisComputer:
        return Place::ThisComputer;
    case RemindersPlace::Folder:
        break;
    }
    // A stored Folder place with no path falls back to ThisComputer.
    return remindersFolder().isEmpty() ? Place::ThisComputer : Place::Folder;
}

void SettingsModel::useThisComputer()
{
    setProblem({});
    // The derived place is compared here, so a stored Folder place without a path counts as this
    // computer already and is left as stored.
    if (remindersPlace() == Place::ThisComputer)
        return;
    setRemindersPlace(m_settings, RemindersPlace::ThisComputer);
    emit remindersPlaceChanged();
    emit changed();
}

bool SettingsModel::useCalDavAccount()
{
    // Returns before clearing the problem, so an earlier problem stays shown.
    if (!hasCalDavAccount(m_settings))
        return false;
    setProblem({});
    if (remindersPlace() == Place::CalDav)
        return true;
    setRemindersPlace(m_settings, RemindersPlace::CalDav);
    emit remindersPlaceChanged();
    emit changed();
    return true;
}

void SettingsModel::setProblem(const QString &problem)
{
    m_problem = problem;
    emit changed();
}

} // namespace zaz
