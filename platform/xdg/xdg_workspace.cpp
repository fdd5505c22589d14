#include "platform/xdg/xdg_workspace.h"

#include "platform/xdg/mime_associations.h"

#include <QDesktopServices>

namespace zaz {

QStringList XdgWorkspace::urlSchemeHandlers(const QString &scheme) const
{
    // Read at each call: an application installed while the program runs counts at once.
    return mimeHandlers(QStringLiteral("x-scheme-handler/") + scheme, MimeFolders::ofThisSession());
}

bool XdgWorkspace::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace zaz
