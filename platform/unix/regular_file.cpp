#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace zaz {

namespace {

FileRead failedRead(QString error)
{
    return {FileRead::Outcome::Failed, {}, std::move(error)};
}

QString notRegularError()
{
    return QStringLiteral("not a regular file");
}

// What a path that cannot be found is: missing, also when it is a symbolic link to a file
// not made yet; but a link into a folder that is not there (an unmounted disk, say) is
// no "no file yet".
FileRead notFound(const QString &path)
{
    QFileInfo end(path);
    for (int hop = 0; hop < 40 && end.isSymLink(); ++hop)
        end = QFileInfo(end.symLinkTarget());
    if (end.filePath() != path && !QFileInfo(end.absolutePath()).isDir())
        return failedRead(QStringLiteral("broken symbolic link"));
    return {FileRead::Outcome::Missing, {}, {}};
}

// Opens `path` and looks at what it is: the descriptor, or a finished read when there is
// nothing more to do.
std::variant<int, FileRead> openChecked(
    const QString &path, int flags, qsizetype maxSize, bool regularOnly, struct stat &info)
{
    const QByteArray name = QFile::encodeName(path);
    if (regularOnly) {
        // Looked at before opening too, so that opening a device has no effect on it.
        if (::stat(name.constData(), &info) != 0)
            return errno == ENOENT ? notFound(path) : failedRead(qt_error_string(errno));
        if (!S_ISREG(info.st_mode))
            return failedRead(notRegularError());
    }
    const int fd = ::open(name.constData(), flags | O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? notFound(path) : failedRead(qt_error_string(errno));
    QString error;
    if (::fstat(fd, &info) != 0)
        error = qt_error_string(errno);
    else if (regularOnly && !S_ISREG(info.st_mode))
        error = notRegularError();
    else if (S_ISREG(info.st_mode) && info.st_size > maxSize)
        error = tooLargeError(maxSize);
    if (error.isEmpty())
        return fd;
    ::close(fd);
    return failedRead(error);
}

FileRead openAndRead(const QString &path, int flags, qsizetype maxSize, bool regularOnly)
{
    struct stat info { };
    auto opened = openChecked(path, flags, maxSize, regularOnly, info);
    if (FileRead *done = std::get_if<FileRead>(&opened))
        return std::move(*done);
    return readToEnd(std::get<int>(opened), S_ISREG(info.st_mode) ? qsizetype(info.st_size) : 0, maxSize);
}

} // namespace

FileRead readToEnd(int fd, qsizetype sizeHint, qsizetype maxSize)
{
    // One byte more than the limit tells an input that goes past it.
    QByteArray bytes(std::clamp<qsizetype>(sizeHint + 1, 1, maxSize + 1), Qt::Uninitialized);
    qsizetype length = 0;
    int error = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > maxSize)
                break;
            bytes.resize(std::min(maxSize + 1, std::max<qsizetype>(length * 2, 65536)));
        }
        const ssize_t n = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
        if (n > 0)
            length += n;
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    if (error)
        return failedRead(qt_error_string(error));
    if (length > maxSize)
        return failedRead(tooLargeError(maxSize));
    bytes.truncate(length);
    return {FileRead::Outcome::Ok, std::move(bytes), {}};
}

QString tooLargeError(qsizetype maxSize)
{
    return QStringLiteral("larger than %1 bytes").arg(maxSize);
}

FileRead readRegularFile(const QString &path, qsizetype maxSize)
{
    // Opened without waiting: a FIFO put in place after the first look would block it.
    return openAndRead(path, O_NONBLOCK, maxSize, true);
}

FileRead readInputFile(const QString &path, qsizetype maxSize)
{
    return openAndRead(path, 0, maxSize, false);
}

} // namespace zaz
