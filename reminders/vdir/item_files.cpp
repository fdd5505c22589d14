#include "reminders/vdir/item_files.h"

#include "platform/regular_file.h"
#include "reminders/ical/ical_limits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaz::vdir {

namespace {

const QString extension = QStringLiteral(".ics");

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(QChar(0));
}

QString describe(const QString &path, int error)
{
    return path + QStringLiteral(": ") + qt_error_string(error);
}

bool writeAll(int fd, QByteArrayView contents)
{
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::write(fd, contents.data() + done, size_t(contents.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Writes `contents` to a new hidden temporary file beside `target` (readers of a vdir skip
// hidden names) and hands its name to `place`, which moves it to `target` and answers
// whether it did.
template <typename Place>
std::optional<QString> writeThroughTemporary(const QString &path, QByteArrayView contents, mode_t mode, Place place)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Held open from the start, to flush the folder once the new name is in place; a
    // failure of that flush leaves the new file whole and readable, so it is no failure.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return describe(info.absolutePath(), errno);
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    int error = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !place(temporary, QFile::encodeName(info.absoluteFilePath()))) {
        ok = false;
        error = errno;
    }
    if (ok)
        ::fsync(folderFd);
    else if (fd >= 0)
        ::unlink(temporary.constData());
    ::close(folderFd);
    return ok ? std::nullopt : std::optional(describe(path, error));
}

} // namespace

std::optional<QByteArray> readItemFile(int folderFd, const QString &fileName)
{
    // Non-blocking: should the file have been swapped for a FIFO since it was looked at,
    // opening it must not wait for a writer.
    const int fd = ::openat(
        folderFd, QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > ical::IcalLimits::largestItem) {
        ::close(fd);
        return std::nullopt;
    }
    FileRead read = readToEnd(fd, qsizetype(status.st_size), ical::IcalLimits::largestItem);
    if (read.outcome != FileRead::Outcome::Ok)
        return std::nullopt;
    return std::move(read.bytes);
}

QString itemFileName(const QString &uid)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@-][A-Za-z0-9_.@-]{0,200}$"));
    if (plain.match(uid).hasMatch())
        return uid + extension;
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex()) + extension;
}

bool isItemFileName(const QString &name)
{
    return isPlainName(name) && name.endsWith(extension) && name.size() > extension.size();
}

bool isListName(const QString &name)
{
    return isPlainName(name);
}

std::optional<QString> replaceFile(const QString &path, QByteArrayView contents)
{
    struct stat old = {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0)
        return describe(path, errno);
    return writeThroughTemporary(path, contents, old.st_mode & 07777,
        [](const QByteArray &from, const QByteArray &to) { return ::rename(from.constData(), to.constData()) == 0; });
}

std::optional<QString> createFile(const QString &path, QByteArrayView contents)
{
    // Never replaces a file that appeared in the meantime: a rename that refuses to, or
    // on file systems without one a hard link, which never replaces either.
    return writeThroughTemporary(path, contents, 0600, [](const QByteArray &from, const QByteArray &to) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if ((errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ||
            ::link(from.constData(), to.constData()) != 0)
            return false;
        ::unlink(from.constData());
        return true;
    });
}

} // namespace zaz::vdir
