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
    void setToolTip(const QString &title, const QString &text) override
    {
        toolTip = title;
        toolTipText = text;
    }
    void setAttention(const QList<QImage> &sizes) override { attention = sizes; }
    void setMenu(QMenu *newMenu) override { menu = newMenu; }
    bool isHostPresent() const override { return hostPresent; }
    bool showsLabel() const override { return labelShown; }

    // Changes the answer of isHostPresent() as a panel coming or going would.
    void setHostPresent(bool present)
    {
        hostPresent = present;
        if (onHostPresenceChanged)
            onHostPresenceChanged(present);
    }

    // Changes the answer of showsLabel() as another panel taking over would.
    void setShowsLabel(bool shows)
    {
        labelShown = shows;
        if (onShowsLabelChanged)
            onShowsLabelChanged(shows);
    }

    QList<QImage> icon;
    int iconsSet = 0;
    QString label;
    QString labelGuide;
    QString toolTip;
    QString toolTipText;
    QList<QImage> attention;
    QPointer<QMenu> menu;
    bool hostPresent = false;
    bool labelShown = false;
};

} // namespace zaz
