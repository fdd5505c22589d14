/*
 * Finds the user's folders from environment variables, the user database and Qt's standard paths,
 * keeping a path only when it is absolute, and makes private folders. The data, config and
 * documents folders all build on homeFolder, so without a home none of them gives a path.
 * runtimeFolder reads its variable alone.
 */
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaz {

namespace {

std::optional<QString> absolutePath(const QString &path)
{
    // An empty or relative value counts as unset. cleanPath drops "." and ".." parts and extra
    // slashes, so "/home/a/../b/" gives "/home/b".
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

std::optional<QString> homeFromUserDatabase()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it suggests no size, and 16384 bytes is used then. A buffer that is
    // too small makes getpwuid_r fail, which gives no home.
    QByteArray buffer(suggested > 0 ? suggested : 16384, Qt::Uninitialized);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return absolutePath(QFile::decodeName(found->pw_dir));
}

std::optional<QString> underHome(const char *path)
{
    // The suffix is appended as it is, so it must begin with a slash: "/.config" under "/home/a"
    // gives "/home/a/.config".
    if (const std::optional<QString> home = homeFolder())
        return *home + QLatin1StringView(path);
    return std::nullopt;
}

[[maybe_unused]] std::optional<QString> xdgFolder(const char *variable, const char *underHomeByDefault)
{
    if (const std::optional<QString> set = absolutePath(qEnvironmentVariable(variable)))
        return set;
    return underHome(underHomeByDefault);
}

} // namespace

std::optional<QString> homeFolder()
{
    if (const std::optional<QString> home = absolutePath(qEnvironmentVariable("HOME")))
        return home;
    return homeFromUserDatabase();
}

std::optional<QString> dataHome()
{
#ifdef Q_OS_MACOS
    return underHome("/Library/Application Support");
#else
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
#endif
}

std::optional<QString> configHome()
{
#ifdef Q_OS_MACOS
    return underHome("/Library/Preferences");
#else
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
#endif
}

std::optional<QString> documentsFolder()
{
    const std::optional<QString> home = homeFolder();
    if (!home)
        return std::nullopt;
    // Qt reads user-dirs.dirs; a name there may never have been made, or been removed.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is used instead when the documents path is relative, is the home itself, or
    // is not an existing folder.
    if (!documents.isEmpty() && QDir::isAbsolutePath(documents) && QDir::cleanPath(documents) != *home &&
        QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return home;
}

std::optional<QString> runtimeFolder()
{
    return absolutePath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

bool makePrivateFolders(const QString &path, QString *error)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Each missing folder from the top down; one made meanwhile by someone else is fine.
    qsizetype slash = 0;
    while (slash >= 0) {
        // For "/a/b" the loop tries "/a", then, with no slash left, "/a/b", and stops. The root
        // itself is never made.
        slash = clean.indexOf(u'/', slash + 1);
        const QByteArray folder = QFile::encodeName(slash < 0 ? clean : clean.left(slash));
        // EEXIST also covers a file of that name. A file in the middle makes the next mkdir fail,
        // and a file at the end is caught by the stat below.
        if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    struct stat info { };
    const int failure = ::stat(QFile::encodeName(clean).constData(), &info) != 0 ? errno
        : S_ISDIR(info.st_mode)                                                  ? 0
                                                                                 : ENOTDIR;
    if (failure && error)
        *error = qt_error_string(failure);
    return failure == 0;
}

} // namespace zaz
