#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QMenu;

namespace zaz {

// The program's item in the desktop's panel (the menu bar on macOS): a small picture, an
// optional short text beside it, a tooltip, and a menu that opens when it is clicked.
// Back-ends live in status_item/; createStatusItem() picks one.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The picture, as the same image at several sizes; the panel picks one.
    virtual void setIcon(const QList<QImage> &sizes) = 0;
    // Text beside the picture where the panel shows text (see showsLabel()); `guide` is
    // the widest text expected, so the panel can keep the width steady. Empty text
    // removes it.
    virtual void setLabel(const QString &text, const QString &guide) = 0;
    // What shows when the pointer rests on the item: a title and, under it, a line of
    // text (none when empty).
    virtual void setToolTip(const QString &title, const QString &text) = 0;
    // While `sizes` is not empty the item asks for the user's attention, showing that
    // picture (at several sizes) in place of its own; an empty list ends the request.
    virtual void setAttention(const QList<QImage> &sizes) = 0;
    // The menu opened by the item; it stays the caller's and must outlive the item.
    virtual void setMenu(QMenu *menu) = 0;
    // Whether a panel currently shows status items at all.
    virtual bool isHostPresent() const = 0;

    // Whether the panel draws the label beside the picture; where it does not, what the
    // label would say has to be shown some other way.
    virtual bool showsLabel() const = 0;

    // Called with the new answer of isHostPresent() whenever it changes.
    std::function<void(bool present)> onHostPresenceChanged;
    // Called with the new answer of showsLabel() whenever it changes.
    std::function<void(bool shows)> onShowsLabelChanged;
};

} // namespace zaz
