#pragma once

#include <QByteArrayView>
#include <QString>

namespace zaz {

enum class FileSync {
    ToDisk, // flush the new file and its folder to the disk before returning
    None,   // leave flushing to the system (measurements only)
};

// Replaces the file at `path` with `contents` in one step: the bytes go to a new
// temporary file in the same folder (mode 0600), which is flushed and then renamed over
// the old one, so a crash at any moment leaves either the old file or the new one whole.
// When `path` is a symbolic link (a file kept elsewhere, say in a synced folder), the
// file it leads to is replaced and the link stays. On failure the old file is untouched
// and `error` holds the system's description.
bool writeFileAtomically(const QString &path, QByteArrayView contents, FileSync sync, QString *error);

// Removes the temporary files that writes to `path` left behind when their process was
// killed. Only while no write to `path` can be under way, that is under the writer lock.
void removeLeftoverTemporaryFiles(const QString &path);

} // namespace zaz
