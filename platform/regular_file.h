#pragma once

#include <QByteArray>
#include <QString>

namespace zaz {

// The whole contents of a file, read no further than a size limit, so that no file can
// exhaust the program's memory.
struct FileRead {
    enum class Outcome {
        Ok,      // `bytes` holds the whole file
        Missing, // nothing exists at the path (a link into a missing folder is a failure)
        Failed,  // anything else: `error` says why
    };
    Outcome outcome = Outcome::Failed;
    QByteArray bytes;
    QString error;
};

// A file of the user's own folders, which nothing found there may stall: only a regular
// file is read, and a FIFO, a device or a folder is refused without waiting for it.
FileRead readRegularFile(const QString &path, qsizetype maxSize);

// A file the user names, which may also be a pipe or a device: read as it comes.
FileRead readInputFile(const QString &path, qsizetype maxSize);

// Reads the open descriptor `fd` to its end, no further than `maxSize` bytes, and closes
// it; `sizeHint` is the size it is expected to have.
FileRead readToEnd(int fd, qsizetype sizeHint, qsizetype maxSize);

// "larger than N bytes", the reason given for a file over its size limit.
QString tooLargeError(qsizetype maxSize);

} // namespace zaz
