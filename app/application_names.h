#pragma once

namespace zaz {

// Gives the application its identity, after the application object exists: the names
// that locate the settings, the version, the window class (appWindowClass) and desktop
// entry (appID) that panels and Wayland compositors match to the menu entry, and the
// icon every window and dialog shows. Call before any QSettings.
void setApplicationNames();

} // namespace zaz
