#include "platform/exclusive_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zaz {

namespace {

// Holder names are short; a larger lock file is not read further.
constexpr qsizetype maxHolderSize = 256;

QString readHolder(int fd)
{
    // The holder writes its name just after it takes the lock: a reader that comes in
    // between finds the file empty, so it looks again for a short while.
    QByteArray text(maxHolderSize, Qt::Uninitialized);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
        const QString holder = n > 0 ? QString::fromUtf8(text.left(n)).trimmed() : QString();
        if (!holder.isEmpty())
            return holder;
        ::usleep(10'000);
    }
    return {};
}

void writeHolder(int fd, const QString &holder)
{
    const QByteArray text = holder.toUtf8().left(maxHolderSize - 1) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
    }
}

} // namespace

LockAttempt ExclusiveLock::tryAcquire(const QString &path, const QString &holder)
{
    // flock, not fcntl: a flock belongs to this open file, so a second attempt from the
    // same process is refused too, and closing another descriptor of the file keeps it.
    // The lock file is never a link to somewhere else, nor anything but a regular file.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return {LockAttempt::Outcome::Failed, std::nullopt, {}, qt_error_string(errno)};
    ExclusiveLock lock(fd);
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return {LockAttempt::Outcome::Failed, std::nullopt, {}, qt_error_string(errno)};
    if (!S_ISREG(info.st_mode))
        return {LockAttempt::Outcome::Failed, std::nullopt, {}, QStringLiteral("not a regular file")};
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return {LockAttempt::Outcome::Busy, std::nullopt, readHolder(fd), {}};
        if (errno != EINTR)
            return {LockAttempt::Outcome::Failed, std::nullopt, {}, qt_error_string(errno)};
    }
    writeHolder(fd, holder);
    return {LockAttempt::Outcome::Acquired, std::move(lock), {}, {}};
}

ExclusiveLock::ExclusiveLock(ExclusiveLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{
}

ExclusiveLock &ExclusiveLock::operator=(ExclusiveLock &&other) noexcept
{
    std::swap(m_fd, other.m_fd);
    return *this;
}

bool ExclusiveLock::heldAt(const QString &path) const
{
    struct stat held { };
    struct stat there { };
    return ::fstat(m_fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

ExclusiveLock::~ExclusiveLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace zaz
