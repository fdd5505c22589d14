#pragma once

#include <QStringList>
#include <QUrl>

namespace zaz {

// The desktop's applications as handlers of addresses: which ones take a URL scheme, and
// handing an address to the one the desktop chooses. Back-ends: xdg/.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The applications (desktop entry ids, without ".desktop") that open addresses of
    // `scheme`, the one the desktop would choose first; empty when none does.
    virtual QStringList urlSchemeHandlers(const QString &scheme) const = 0;
    // Hands `url` to the application the desktop chooses for it; false when none took it
    // or none is there for it.
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace zaz
