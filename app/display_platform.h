#pragma once

#include <QString>

namespace zaz {

// On a Wayland session a window can neither place itself nor stay above others, so the
// companion runs through XWayland when there is one: sets QT_QPA_PLATFORM to "xcb" when
// WAYLAND_DISPLAY and DISPLAY are set and the user chose no platform. Call before the
// application object exists.
void preferXWayland();

// On X11 Qt hands each frame to the server through shared memory and then waits for the
// server's completion event: two more wake-ups of the program per frame, for windows whose
// frames are small enough to send over the socket for less. Turns that off unless the user
// set QT_XCB_NO_MITSHM. Call before the application object exists; true when it set it,
// to be unset once the application object exists so that programs started from this one
// draw as they would.
bool sendFramesOverTheSocket();

// Whether a window can be shown, judged before the application object exists, which
// aborts the program when its platform finds no display: the X platform needs DISPLAY,
// the Wayland one WAYLAND_DISPLAY, no chosen platform either of them; any other chosen
// platform (offscreen, vnc) needs none.
bool displayAvailable(const QString &platform, const QString &display, const QString &waylandDisplay);
bool displayAvailable();
// Where no display can be reached, says so in one line on standard error, after the
// program's name, and returns true: the program then ends with 2 instead of being aborted
// by the application object.
bool saidNoDisplay(const char *program);

} // namespace zaz
