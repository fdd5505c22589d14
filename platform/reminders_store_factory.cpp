#include "platform/reminders_store_factory.h"

#include <QDir>
#include <QFileInfo>

namespace zaz {

const QString remindersFolderKey = QStringLiteral("remindersFolder");

namespace {

// The folder the setting names, or none when it is unset or not a usable path.
QString configuredFolder(const SettingsStore &settings)
{
    QString path = settings.readString(remindersFolderKey).trimmed();
    if (path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

} // namespace

QString defaultRemindersFolder(const QString &dataFolder)
{
    return QDir::cleanPath(dataFolder + QStringLiteral("/reminders"));
}

std::unique_ptr<VdirRemindersStore> createRemindersStore(
    SettingsStore &settings, const std::optional<QString> &dataFolder, VdirRemindersStore::AskUser askUser)
{
    const QString configured = configuredFolder(settings);
    if (configured.isEmpty()) {
        return std::make_unique<VdirRemindersStore>(dataFolder ? defaultRemindersFolder(*dataFolder) : QString(),
            QStringLiteral("この端末のリマインダー"), settings, std::move(askUser));
    }
    return std::make_unique<VdirRemindersStore>(configured,
        QStringLiteral("「%1」のリマインダー").arg(QFileInfo(configured).fileName()), settings, std::move(askUser));
}

} // namespace zaz
