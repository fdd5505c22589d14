/*
 * Chooses the folder and name for the reminders store. A setting holding an absolute path,
 * possibly starting with "~/", takes precedence. Without one, the store uses a reminders subfolder
 * of the program's data folder, and access is granted without asking when that folder is known.
 */
#include "platform/reminders_store_factory.h"

#include <QDir>
#include <QFileInfo>

namespace zaz {

const QString remindersFolderKey = QStringLiteral("remindersFolder");

QString configuredRemindersFolder(const SettingsStore &settings)
{
    QString path = settings.readString(remindersFolderKey).trimmed();
    // "~/x" becomes the home folder followed by "/x". A bare "~" or a relative path is not
    // expanded and counts as unset below.
    if (path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

QString defaultRemindersFolder(const QString &dataFolder)
{
    // cleanPath merges the slashes: "/data/" becomes "/data/reminders".
    return QDir::cleanPath(dataFolder + QStringLiteral("/reminders"));
}

std::unique_ptr<VdirRemindersStore> createRemindersStore(
    SettingsStore &settings, const std::optional<QString> &dataFolder, VdirRemindersStore::AskUser askUser)
{
    const QString configured = configuredRemindersFolder(settings);
    if (configured.isEmpty()) {
        // The program's own folder holds nothing of anyone else's: there is nothing to ask.
        auto store = std::make_unique<VdirRemindersStore>(dataFolder ? defaultRemindersFolder(*dataFolder) : QString(),
            QStringLiteral("この端末のリマインダー"), settings, std::move(askUser));
        if (dataFolder)
            store->grantWithoutAsking();
        return store;
    }
    // The display name comes from the configured folder's last path component.
    return std::make_unique<VdirRemindersStore>(configured,
        QStringLiteral("「%1」のリマインダー").arg(QFileInfo(configured).fileName()), settings, std::move(askUser));
}

} // namespace zaz
