#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace zaz {

namespace {

// As many links in a row as the system itself follows.
constexpr int maxLinkHops = 40;

// The file a write to `path` replaces: `path` itself, or the end of its chain of
// symbolic links (which may not exist yet). Nothing for a chain that does not end.
std::optional<QFileInfo> replacedFile(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        if (!info.isSymLink())
            return info;
        info = QFileInfo(info.symLinkTarget());
    }
    return std::nullopt;
}

// ".NAME." in NAME's folder; mkostemp adds six characters.
QString temporaryPrefix(const QFileInfo &file)
{
    return u'.' + file.fileName() + u'.';
}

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

bool writeFileAtomically(const QString &path, QByteArrayView contents, FileSync sync, QString *error, LinkAtPath links)
{
    const std::optional<QFileInfo> info =
        links == LinkAtPath::Follow ? replacedFile(path) : QFileInfo(QFileInfo(path).absoluteFilePath());
    if (!info) {
        *error = qt_error_string(ELOOP);
        return false;
    }
    const QByteArray folder = QFile::encodeName(info->absolutePath());
    QByteArray temporary = folder + '/' + QFile::encodeName(temporaryPrefix(*info)) + "XXXXXX";
    const QByteArray target = QFile::encodeName(info->absoluteFilePath());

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

void removeLeftoverTemporaryFiles(const QString &path)
{
    const std::optional<QFileInfo> info = replacedFile(path);
    if (!info)
        return;
    QDir folder = info->absoluteDir();
    const QStringList leftovers = folder.entryList(
        {temporaryPrefix(*info) + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : leftovers)
        folder.remove(name);
}

} // namespace zaz
