#pragma once

#include <QString>

#include <optional>

namespace zaz {

// The user's own folders. On Linux by the XDG base directory rules: a variable that is
// unset, empty or not an absolute path is ignored. The home folder is $HOME when that is
// an absolute path, else the one in the user database; without either there is no home
// and nothing of these (so nothing is ever made under "/" or the working folder).
std::optional<QString> homeFolder();
// Per-user application data ($XDG_DATA_HOME, else ~/.local/share).
std::optional<QString> dataHome();
// Per-user configuration ($XDG_CONFIG_HOME, else ~/.config).
std::optional<QString> configHome();
// Where the user keeps documents (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents)
// when that folder exists, else the home folder.
std::optional<QString> documentsFolder();
// The folder for sockets of this login session ($XDG_RUNTIME_DIR); nothing when unset.
std::optional<QString> runtimeFolder();

// Makes `path` with any missing parent folders, each new one readable only by the user
// (0700 whatever the umask). Existing folders are left as they are. On failure `error`
// holds the system's reason.
bool makePrivateFolders(const QString &path, QString *error = nullptr);

} // namespace zaz
