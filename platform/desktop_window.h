#pragma once

#include <QRect>
#include <QRegion>

class QWidget;

namespace zaz {

// What a floating, always-on-top window needs from the desktop beyond Qt's window flags.
// Back-ends: x11/ on an X server, qt/ everywhere else.
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;

    // Keeps a top-level window on every workspace and out of taskbars and pagers; call before each show.
    virtual void prepareFloatingWindow(QWidget *window) = 0;
    // Whether a window's transparent pixels show what is behind it (where not, they show black).
    virtual bool translucencyWorks() = 0;
    // Limits where a top-level window is drawn and takes clicks to `region`, in its own coordinates.
    virtual void setShape(QWidget *window, const QRegion &region) = 0;
    // The usable area (without panels and docks) of the primary screen.
    virtual QRect screenFrame() = 0;
};

} // namespace zaz
