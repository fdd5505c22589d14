#pragma once

#include "platform/workspace.h"

namespace zaz {

// The freedesktop.org desktop: handlers from the MIME associations of the session's
// folders, addresses opened through Qt's desktop services (the portal or xdg-open).
class XdgWorkspace : public Workspace {
public:
    QStringList urlSchemeHandlers(const QString &scheme) const override;
    bool openUrl(const QUrl &url) override;
};

} // namespace zaz
