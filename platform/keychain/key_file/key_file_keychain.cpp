#include "platform/keychain/key_file/key_file_keychain.h"

#include "platform/regular_file.h"
#include "platform/system_error.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zaz {

namespace {

// Secrets are keys, never large; anything bigger is not one of ours.
constexpr qsizetype largestKeyFile = 4096;

Keychain::Result failure(int error, QString detail = {})
{
    return {Keychain::Outcome::Failed, error, {}, detail.isEmpty() ? describeSystemError(error) : std::move(detail)};
}

// A key others can read is no secret, and a folder others can write to can have its key
// swapped for theirs: either is refused, with what to do about it, until the user has
// closed it.
std::optional<Keychain::Result> refusal(const struct stat &info, const QString &path, bool isFolder)
{
    if (isFolder && !S_ISDIR(info.st_mode))
        return failure(ENOTDIR);
    if (!isFolder && !S_ISREG(info.st_mode))
        return failure(EINVAL, QStringLiteral("鍵ファイル %1 が通常のファイルではありません。").arg(path));
    if (info.st_uid != ::geteuid())
        return failure(EACCES, QStringLiteral("%1 の持ち主が本人ではないため使いません。").arg(path));
    if (isFolder && (info.st_mode & 022))
        return failure(EACCES,
            QStringLiteral(
                "鍵のフォルダー %1 に本人以外も書き込めるため使いません。chmod 700 で本人だけにしてください。")
                .arg(path));
    if (!isFolder && (info.st_mode & 077))
        return failure(EACCES,
            QStringLiteral("鍵ファイル %1 を本人以外も読めるため使いません。chmod 600 で本人だけにしてください。")
                .arg(path));
    return std::nullopt;
}

std::optional<Keychain::Result> folderRefusal(const QString &folder)
{
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return failure(errno);
    return refusal(info, folder, true);
}

// Writes the whole secret to `fd` and flushes it to the disk.
bool writeSecret(int fd, const QByteArray &secret)
{
    QFile out;
    return out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && out.write(secret) == secret.size() &&
        out.flush() && ::fsync(fd) == 0;
}

} // namespace

KeyFileKeychain::KeyFileKeychain(QString folder) : m_folder(std::move(folder))
{
}

bool KeyFileKeychain::holdsItems(const QString &folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

QByteArray KeyFileKeychain::itemPath(const QString &service, const QString &account) const
{
    // Service and account are encoded so that no text in them can reach outside the folder.
    const QByteArray name =
        (service + u'\n' + account).toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QFile::encodeName(m_folder) + '/' + name + ".key";
}

Keychain::Result KeyFileKeychain::read(const QString &service, const QString &account)
{
    // Never waits: an item that is a FIFO must not stall the program.
    const QByteArray path = itemPath(service, account);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? Result{Outcome::NotFound, ENOENT, {}} : failure(errno);
    struct stat info { };
    std::optional<Result> refused =
        ::fstat(fd, &info) != 0 ? failure(errno) : refusal(info, QFile::decodeName(path), false);
    if (!refused)
        refused = folderRefusal(m_folder);
    if (refused) {
        ::close(fd);
        return *refused;
    }
    const FileRead read = readToEnd(fd, qsizetype(info.st_size), largestKeyFile);
    if (read.outcome != FileRead::Outcome::Ok)
        return failure(EIO, read.error);
    return {Outcome::Ok, 0, read.bytes};
}

Keychain::Result KeyFileKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!makePrivateFolders(m_folder))
        return failure(errno ? errno : EACCES);
    if (const std::optional<Result> refused = folderRefusal(m_folder))
        return *refused;

    // The item appears whole or not at all: written under a temporary name, then renamed
    // into place (a link found there is replaced, never followed).
    QByteArray temporary = folder + "/.new-item.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    bool ok = ::fchmod(fd, 0600) == 0 && writeSecret(fd, secret);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), itemPath(service, account).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return failure(error);
    }
    return {Outcome::Ok, 0, {}};
}

Keychain::Result KeyFileKeychain::remove(const QString &service, const QString &account)
{
    if (::unlink(itemPath(service, account).constData()) != 0 && errno != ENOENT)
        return failure(errno);
    return {Outcome::Ok, 0, {}};
}

} // namespace zaz
