#pragma once

namespace zaz {

// On a Wayland session a window can neither place itself nor stay above others, so the
// companion runs through XWayland when there is one: sets QT_QPA_PLATFORM to "xcb" when
// WAYLAND_DISPLAY and DISPLAY are set and the user chose no platform. Call before the
// application object exists.
void preferXWayland();

} // namespace zaz
