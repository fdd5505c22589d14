#pragma once

namespace zaz {

// Gives the application its identity, after the application object exists: the names
// that locate the settings, the version, the window class (appWindowClass) and desktop
// entry (appID) that panels and Wayland compositors match to the menu entry. Call before
// any QSettings.
void setApplicationNames();

// The icon every window and dialog shows. Looking it up in the icon theme loads plugins,
// a good part of the start, which the borderless companion does not need.
void setApplicationIcon();

} // namespace zaz
