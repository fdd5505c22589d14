#pragma once

#include "platform/status_item.h"

#include <QMenu>
#include <QPointer>

namespace zaz {

// A status item that only remembers what it was last given, and how often.
class FakeStatusItem final : public StatusItem {
public:
    void setIcon(const QList<QImage> &sizes) override
    {
        icon = sizes;
        ++iconsSet;
    }
    void setLabel(const QString &text, const QString &guide) override
    {
        label = text;
        labelGuide = guide;
    }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(QMenu *newMenu) override { menu = newMenu; }
    bool isHostPresent() const override { return hostPresent; }

    // Changes the answer of isHostPresent() as a panel coming or going would.
    void setHostPresent(bool present)
    {
        hostPresent = present;
        if (onHostPresenceChanged)
            onHostPresenceChanged(present);
    }

    QList<QImage> icon;
    int iconsSet = 0;
    QString label;
    QString labelGuide;
    QString toolTip;
    QPointer<QMenu> menu;
    bool hostPresent = false;
};

} // namespace zaz
