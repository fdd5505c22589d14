#include "platform/xdg/xdg_workspace.h"

#include "platform/xdg/mime_associations.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>

namespace zaz {

QStringList XdgWorkspace::urlSchemeHandlers(const QString &scheme) const
{
    // Read at each call: an application installed while the program runs counts at once.
    return mimeHandlers(QStringLiteral("x-scheme-handler/") + scheme, MimeFolders::ofThisSession());
}

QString XdgWorkspace::handledType(const QUrl &url)
{
    if (!url.isLocalFile())
        return QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QFileInfo file(url.toLocalFile());
    if (file.isDir())
        return QStringLiteral("inode/directory");
    return QMimeDatabase().mimeTypeForFile(file).name();
}

bool XdgWorkspace::openUrl(const QUrl &url)
{
    // Qt hands every address to xdg-open and counts that as done, whether or not any
    // application takes it; with none for its type, the caller can say so instead.
    if (mimeHandlers(handledType(url), MimeFolders::ofThisSession()).isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace zaz
