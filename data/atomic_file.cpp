#include "atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Makes the rename itself durable. A failure leaves the new file in place and readable;
// only its survival of a power cut is uncertain, which is no reason to fail the save.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileAtomically(const QString &path, QByteArrayView contents, FileSync sync, QString *error)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    // Unbuffered: a buffered QFile would try again, on its destruction, to write what
    // a failed write left in its buffer, to a descriptor closed by then.
    QFile out;
    bool ok = out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) &&
        out.write(contents.data(), contents.size()) == contents.size() && out.flush() &&
        (sync == FileSync::None || ::fsync(fd) == 0);
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        *error = qt_error_string(savedErrno);
        return false;
    }
    if (sync == FileSync::ToDisk)
        syncFolder(folder);
    return true;
}
