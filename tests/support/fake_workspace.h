#pragma once

#include "platform/workspace.h"

#include <QHash>
#include <QList>

namespace zaz {

// A desktop whose scheme handlers the test installs, and that records the addresses it is
// asked to open instead of opening them (or, told so, opens none).
class FakeWorkspace : public Workspace {
public:
    QStringList urlSchemeHandlers(const QString &scheme) const override { return m_handlers.value(scheme); }
    bool openUrl(const QUrl &url) override
    {
        if (!opens)
            return false;
        opened << url;
        return true;
    }

    void install(const QString &scheme, const QString &application) { m_handlers[scheme] << application; }

    QList<QUrl> opened;
    // False: nothing on the desktop opens any address.
    bool opens = true;

private:
    QHash<QString, QStringList> m_handlers;
};

} // namespace zaz
