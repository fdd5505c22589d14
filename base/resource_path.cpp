/*
 * Finds the program's resource folder by trying candidate places in order and returning the first
 * that is a directory, with its path cleaned. resource() supplies the executable's folder and the
 * build tree's path, then appends the relative path.
 */
#include "base/resource_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zaz {

std::optional<QString> findResourceDirectory(const QString &executableDir, const QString &buildTreeDir)
{
    QStringList candidates;
    // With no executable folder, only the build tree is tried.
    if (!executableDir.isEmpty()) {
#ifdef Q_OS_MACOS
        candidates << executableDir + QStringLiteral("/../Resources");
#endif
        candidates << executableDir + QStringLiteral("/../share/zaz");
    }
    candidates << buildTreeDir;
    for (const QString &candidate : std::as_const(candidates)) {
        // An empty candidate is never accepted.
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return std::nullopt;
}

std::optional<QString> resource(const QString &relativePath)
{
    // Without an application object the executable's folder is unknown.
    const QString executableDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const auto dir = findResourceDirectory(executableDir, QStringLiteral(ZAZ_BUILD_TREE_RESOURCES));
    if (!dir)
        return std::nullopt;
    return *dir + QLatin1Char('/') + relativePath;
}

} // namespace zaz
