#pragma once

#include "platform/reminders/vdir/vdir_reminders_store.h"
#include "platform/settings_store.h"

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

// The folder the setting names, or an empty text when it is unset, not a usable path or
// refused.
QString configuredRemindersFolder(const SettingsStore &settings);

// The folder the store uses unless the setting names another: "reminders" in the
// program's data folder.
QString defaultRemindersFolder(const QString &dataFolder);
// The user's reminders store, in the folder the setting names or else the default folder
// in `dataFolder`. Only a folder the user named is asked about; the default one is the
// program's own. Without either (no home folder) or with a refused folder, the store has
// no folder, never reads or writes anything and tells why (unavailableReason). `settings`
// must outlive the store.
std::unique_ptr<VdirRemindersStore> createRemindersStore(
    SettingsStore &settings, const std::optional<QString> &dataFolder, VdirRemindersStore::AskUser askUser);

} // namespace zaz
