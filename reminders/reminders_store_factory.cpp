/*
 * Turns the user's settings into a reminders store. configuredRemindersPlace picks this computer's
 * folder, a named folder or a CalDAV account. A named folder goes through configuredFolder, which
 * expands "~", cleans the path and refuses system and home folders, both by path and by link
 * target. createVdirRemindersStore turns the three outcomes (refused, none, a folder) into a
 * store. createRemindersStore uses it for any place but CalDAV; for CalDAV without an account,
 * password or back-end it gives a store with no folder, marked unavailable with the reason.
 */
#include "reminders/reminders_store_factory.h"

#include "platform/user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace zaz {

// These texts are the keys the settings are saved under; changing one loses what is already saved
// under the old key.
const QString remindersFolderKey = QStringLiteral("remindersFolder");
const QString remindersPlaceKey = QStringLiteral("remindersPlace");
const QString calDavAddressKey = QStringLiteral("caldavAddress");
const QString calDavUserKey = QStringLiteral("caldavUser");
const QString calDavCollectionKey = QStringLiteral("caldavCollection");

namespace {

// What the setting says: nothing usable (the default folder then), a folder, or a folder
// refused with the reason in words.
struct Configured {
    // At most one of the two is set: folder when usable, refusal when refused; both empty means
    // the default folder.
    QString folder;
    QString refusal;
};

// Folders that hold the system's files (with everything in them), and folders whose
// subfolders belong to the system, to other users or to other disks (only themselves):
// every subfolder would count as a list, and new to-dos would go into one of them.
bool isSystemFolder(const QString &path)
{
    // Refused together with everything below them: "/usr/local" matches, "/usrx" does not, since a
    // match needs the name itself or the name plus "/".
    static const QStringList trees = {QStringLiteral("/bin"), QStringLiteral("/boot"), QStringLiteral("/dev"),
        QStringLiteral("/etc"), QStringLiteral("/lib"), QStringLiteral("/lib32"), QStringLiteral("/lib64"),
        QStringLiteral("/libx32"), QStringLiteral("/proc"), QStringLiteral("/sbin"), QStringLiteral("/sys"),
        QStringLiteral("/usr"), QStringLiteral("/System"), QStringLiteral("/Library")};
    static const QStringList tops = {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/media"),
        QStringLiteral("/mnt"), QStringLiteral("/opt"), QStringLiteral("/root"), QStringLiteral("/run"),
        QStringLiteral("/srv"), QStringLiteral("/tmp"), QStringLiteral("/var"), QStringLiteral("/Applications"),
        QStringLiteral("/Users"), QStringLiteral("/Volumes"), QStringLiteral("/private")};
    if (tops.contains(path))
        return true;
    return std::any_of(trees.cbegin(), trees.cend(),
        [&](const QString &tree) { return path == tree || path.startsWith(tree + u'/'); });
}

Configured configuredFolder(const SettingsStore &settings, const std::optional<QString> &home)
{
    // The trimmed text is kept apart from the path so that a refusal quotes the setting as typed.
    const QString setting = settings.readString(remindersFolderKey).trimmed();
    QString path = setting;
    if (path == u'~' || path.startsWith(QStringLiteral("~/"))) {
        if (!home)
            return {{}, QStringLiteral("ホームフォルダーが分からないため、「%1」は使えません").arg(setting)};
        path = *home + path.mid(1);
    }
    // An empty or relative path is no refusal: it means the default folder.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    // Cleaning first lets the checks see through "..": "/usr/../home/" becomes "/home" and is
    // refused.
    path = QDir::cleanPath(path);
    // The folder a link leads to counts as much as the link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist yet, so then only the cleaned
    // path is checked.
    for (const QString &folder : {path, canonical}) {
        // The home folder is cleaned too, so "/home/a/" matches a home of "/home/a".
        if (!folder.isEmpty() && (isSystemFolder(folder) || (home && folder == QDir::cleanPath(*home))))
            return {{},
                QStringLiteral("「%1」はシステムかホームのフォルダーなので、リマインダーには使えません").arg(setting)};
    }
    // The cleaned path is kept, not the link target.
    return {path, {}};
}

} // namespace

QString configuredRemindersFolder(const SettingsStore &settings)
{
    return configuredFolder(settings, homeFolder()).folder;
}

QString defaultRemindersFolder(const QString &dataFolder)
{
    return QDir::cleanPath(dataFolder + QStringLiteral("/reminders"));
}

std::unique_ptr<VdirRemindersStore> createVdirRemindersStore(
    SettingsStore &settings, const std::optional<QString> &dataFolder, VdirRemindersStore::AskUser askUser)
{
    // With this computer chosen the folder setting is not even read, so a refused folder cannot
    // make the store unavailable; the setting stays for later.
    const Configured configured = configuredRemindersPlace(settings) == RemindersPlace::ThisComputer
        ? Configured{}
        : configuredFolder(settings, homeFolder());
    // The refused path never reaches the store; the reason quotes it instead.
    if (!configured.refusal.isEmpty()) {
        auto store = std::make_unique<VdirRemindersStore>(
            QString(), QStringLiteral("リマインダー"), settings, std::move(askUser));
        store->setUnavailable(configured.refusal);
        return store;
    }
    // No usable folder named, or this computer chosen.
    if (configured.folder.isEmpty()) {
        auto store = std::make_unique<VdirRemindersStore>(dataFolder ? defaultRemindersFolder(*dataFolder) : QString(),
            QStringLiteral("この端末のリマインダー"), settings, std::move(askUser));
        // The program's own folder holds nothing of anyone else's: there is nothing to ask.
        if (dataFolder)
            store->grantWithoutAsking();
        else
            store->setUnavailable(
                QStringLiteral("ホームフォルダーが分からないため、リマインダーを置く場所がありません"));
        return store;
    }
    return std::make_unique<VdirRemindersStore>(configured.folder,
        QStringLiteral("「%1」のリマインダー").arg(QFileInfo(configured.folder).fileName()), settings,
        std::move(askUser));
}

namespace {

// Folder has no text of its own: it is saved as an empty text.
const QString thisComputerPlace = QStringLiteral("thisComputer");
const QString calDavPlace = QStringLiteral("caldav");

} // namespace

RemindersPlace configuredRemindersPlace(const SettingsStore &settings)
{
    const QString place = settings.readString(remindersPlaceKey);
    // Any other text, empty or unknown, reads as Folder.
    if (place == calDavPlace)
        return RemindersPlace::CalDav;
    return place == thisComputerPlace ? RemindersPlace::ThisComputer : RemindersPlace::Folder;
}

void setRemindersPlace(SettingsStore &settings, RemindersPlace place)
{
    switch (place) {
    case RemindersPlace::ThisComputer:
        settings.setValue(remindersPlaceKey, thisComputerPlace);
        return;
    case RemindersPlace::Folder:
        // Settings written before there was a place meant the folder, as an empty one does.
        settings.setValue(remindersPlaceKey, QString());
        return;
    case RemindersPlace::CalDav:
        settings.setValue(remindersPlaceKey, calDavPlace);
        return;
    }
}

CalDavAccount configuredCalDavAccount(const SettingsStore &settings)
{
    // Only the address is trimmed. In strict mode a malformed collection text gives an invalid
    // QUrl instead of a corrected one.
    return {settings.readString(calDavAddressKey).trimmed(), settings.readString(calDavUserKey),
        QUrl(settings.readString(calDavCollectionKey), QUrl::StrictMode)};
}

bool hasCalDavAccount(const SettingsStore &settings)
{
    const CalDavAccount account = configuredCalDavAccount(settings);
    // An empty collection text gives an invalid QUrl, so it counts as no account.
    return account.url().isValid() && !account.userName.isEmpty() && account.collection.isValid();
}

QString calDavPasswordService()
{
    // Changing this text loses access to passwords already stored under it.
    return QStringLiteral("zaz CalDAV");
}

QString calDavPasswordAccount(const CalDavAccount &account)
{
    const QUrl url = account.url();
    // port() is -1 when the address names none: user "a" on host "h" gives "a@h", and with port
    // 8443 "a@h:8443".
    const QString host = url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    return account.userName + u'@' + host;
}

QUrl remindersWebAddress(const SettingsStore &settings)
{
    if (configuredRemindersPlace(settings) != RemindersPlace::CalDav)
        return {};
    return configuredCalDavAccount(settings).url();
}

std::unique_ptr<RemindersStore> createRemindersStore(SettingsStore &settings, const std::optional<QString> &dataFolder,
    VdirRemindersStore::AskUser askUser, TimeSource &time, const CalDavPassword &password,
    const FindCalDavBackend &calDav)
{
    if (configuredRemindersPlace(settings) != RemindersPlace::CalDav)
        return createVdirRemindersStore(settings, dataFolder, std::move(askUser));
    const CalDavAccount account = configuredCalDavAccount(settings);
    QString unusable;
    // The first problem wins: a missing address or user name, then a missing password.
    if (account.url().isEmpty() || account.userName.isEmpty())
        unusable = QStringLiteral("CalDAVサーバーのアドレスかユーザー名が設定されていません。設定で入力してください");
    else if (!password.password)
        unusable = password.problem.isEmpty() ? QStringLiteral("キーチェーンからパスワードを読み込んでいます…")
                                              : password.problem;
    if (unusable.isEmpty()) {
        // The back-end is looked up only once account and password pass; without one, its own
        // problem becomes the reason.
        const CalDavBackendLookup found = calDav();
        if (found.backend)
            return found.backend->createStore(account, *password.password, time);
        unusable = found.problem;
    }
    // Names the server as the real store would, so the status line reads the same.
    const QString host = account.host();
    // An empty folder path, with `unusable` set below as the reason the store cannot be used.
    auto store = std::make_unique<VdirRemindersStore>(QString(),
        host.isEmpty() ? QStringLiteral("CalDAVのリマインダー") : QStringLiteral("『%1』のリマインダー").arg(host),
        settings, std::move(askUser));
    store->setUnavailable(unusable);
    return store;
}

} // namespace zaz
