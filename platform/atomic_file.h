#pragma once

#include <QByteArrayView>
#include <QString>

namespace zaz {

enum class FileSync {
    ToDisk, // flush the new file and its folder to the disk before returning
    None,   // leave flushing to the system (measurements only)
};

enum class LinkAtPath {
    Follow,  // a symbolic link at the path stays; the file it leads to is replaced
    Replace, // a symbolic link at the path is itself replaced; what it led to is untouched
};

// Replaces the file at `path` with `contents` in one step: the bytes go to a new
// temporary file in the same folder (mode 0600), which is flushed and then renamed over
// the old one, so a crash at any moment leaves either the old file or the new one whole.
// Whatever else is at `path` (a FIFO, a device) is replaced without being opened. When
// `path` is a symbolic link, `links` says which file is replaced: following it suits a
// file the user keeps elsewhere on purpose (say in a synced folder). On failure the old
// file is untouched and `error` holds the system's description.
bool writeFileAtomically(
    const QString &path, QByteArrayView contents, FileSync sync, QString *error, LinkAtPath links = LinkAtPath::Follow);

// Removes the temporary files that writes to `path` left behind when their process was
// killed. Only while no write to `path` can be under way, that is under the writer lock.
void removeLeftoverTemporaryFiles(const QString &path);

} // namespace zaz
