#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zaz::vdir {

// The file name of a new item: its UID when that is a plain name (letters, digits and
// "-_.@", not starting with a dot), else a hash of it, so that no UID can name a path
// outside the list's folder or a hidden file.
QString itemFileName(const QString &uid);
// Whether `name` names an item file in a list folder: a plain ".ics" name, not hidden.
bool isItemFileName(const QString &name);
// Whether `name` names a list folder in the store: a plain name, not hidden.
bool isListName(const QString &name);

// The whole item file `fileName` of the folder open as `folderFd`; none when it is not a
// regular file (a symbolic link is not followed: it may lead out of the store), cannot be
// read or is larger than ical::IcalLimits::largestItem.
std::optional<QByteArray> readItemFile(int folderFd, const QString &fileName);

// Replaces the file at `path` in one step (a temporary file in the same folder, flushed,
// then renamed over it), keeping the old file's permissions. The failure, described, if any.
std::optional<QString> replaceFile(const QString &path, QByteArrayView contents);
// Writes a new file at `path` in one step, readable only by the user; fails when a file
// of that name exists already. The failure, described, if any.
std::optional<QString> createFile(const QString &path, QByteArrayView contents);

} // namespace zaz::vdir
