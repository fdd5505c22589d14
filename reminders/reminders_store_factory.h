#pragma once

#include "base/time_source.h"
#include "platform/settings_store.h"
#include "reminders/caldav/caldav_account.h"
#include "reminders/caldav/caldav_backend.h"
#include "reminders/vdir/vdir_reminders_store.h"

#include <QString>

#include <memory>
#include <optional>

namespace zaz {

// The setting that points the store at an existing vdir, a folder of list folders (one
// that vdirsyncer keeps in sync with a server, say): an absolute path, or one starting
// with "~/". The top of the file system, system folders and the home folder itself are
// refused, and so is a "~/" path without a home folder: the store then has no folder and
// says why.
extern const QString remindersFolderKey;

// The folder the setting names, kept while another place is chosen, or an empty text
// when it is unset, not a usable path or refused.
QString configuredRemindersFolder(const SettingsStore &settings);

// The folder the store uses unless the setting names another: "reminders" in the
// program's data folder.
QString defaultRemindersFolder(const QString &dataFolder);
// The reminders store in a folder: the one the setting names, or else (and whenever
// this computer is the place chosen) the default folder in `dataFolder`. Only a folder
// the user named is asked about; the default one is the program's own. Without either
// (no home folder) or with a refused folder, the store has no folder, never reads or
// writes anything and tells why (unavailableReason). `settings` must outlive the store.
std::unique_ptr<VdirRemindersStore> createVdirRemindersStore(
    SettingsStore &settings, const std::optional<QString> &dataFolder, VdirRemindersStore::AskUser askUser);

// Where the reminders live: the program's own folder on this computer, a folder (the one
// remindersFolderKey names, or the program's own while none is named), or a CalDAV
// server.
enum class RemindersPlace { ThisComputer, Folder, CalDav };
// "thisComputer" for the program's own folder, "caldav" for the CalDAV account; anything
// else means the folder. Choosing another place keeps the other's settings, so that
// choosing it again finds them.
extern const QString remindersPlaceKey;
// The CalDAV account: the address as typed, the user name, and the collection URL that
// new reminders go into. The password is in the keychain (calDavPasswordService).
extern const QString calDavAddressKey;
extern const QString calDavUserKey;
extern const QString calDavCollectionKey;

RemindersPlace configuredRemindersPlace(const SettingsStore &settings);
void setRemindersPlace(SettingsStore &settings, RemindersPlace place);
// The account the settings hold; its fields are empty where none is set.
CalDavAccount configuredCalDavAccount(const SettingsStore &settings);
// Whether the settings hold a whole account: a usable address, a user name, a collection.
bool hasCalDavAccount(const SettingsStore &settings);

// The keychain item of an account's password: one service for every account, and
// "user@host" (with the port when the address names one) as the item's account.
QString calDavPasswordService();
QString calDavPasswordAccount(const CalDavAccount &account);

// The address a browser opens to show the user's reminders: the CalDAV server's when the
// settings choose it, else none.
QUrl remindersWebAddress(const SettingsStore &settings);

// What the keychain has said about the CalDAV account's password.
struct CalDavPassword {
    // Absent until the keychain has answered, or when it has none.
    std::optional<QString> password;
    // Why there is none, for the status line; empty while the keychain has not answered.
    QString problem;
};

// The user's reminders store as the settings choose it: a folder (see
// createVdirRemindersStore) or the CalDAV account with `password`, made by the back-end
// `calDav` gives, which is asked only then. Without a usable account, password or back-end
// the CalDAV choice gives a store that is unavailable and says why. `settings` and `time`
// must outlive the store.
std::unique_ptr<RemindersStore> createRemindersStore(SettingsStore &settings, const std::optional<QString> &dataFolder,
    VdirRemindersStore::AskUser askUser, TimeSource &time, const CalDavPassword &password,
    const FindCalDavBackend &calDav);

} // namespace zaz
