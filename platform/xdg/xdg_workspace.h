#pragma once

#include "platform/workspace.h"

namespace zaz {

// The freedesktop.org desktop: handlers from the MIME associations of the session's
// folders, addresses opened through Qt's desktop services (the portal or xdg-open).
class XdgWorkspace : public Workspace {
public:
    QStringList urlSchemeHandlers(const QString &scheme) const override;
    // False also when no application on the desktop handles the address's type.
    bool openUrl(const QUrl &url) override;

    // The MIME type whose handlers open `url`: a folder's, a file's, or the scheme's.
    static QString handledType(const QUrl &url);
};

} // namespace zaz
