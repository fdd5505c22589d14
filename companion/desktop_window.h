#pragma once

#include <QRect>

class QWidget;

// Desktop services the floating companion window needs beyond Qt's window flags.
namespace DesktopWindow {

// The usable area (without panels and docks) of the primary screen; of the first screen
// when there is no primary one; 0, 0, 1000 × 700 when there are no screens.
QRect screenFrame();

// Before each show of a top-level window: keeps it on every workspace and out of
// taskbars and pagers. Does nothing where the window system needs no help.
void prepareFloatingWindow(QWidget *window);

// Whether transparent pixels of a window show what is behind it. False only on an X11
// display without a compositing manager, where they show black.
bool translucencyWorks();

} // namespace DesktopWindow
