#pragma once

#include <QString>

namespace zaz {

// The application's identifier. It names the per-user data folder and the keychain
// service of the storage key, so it must never change once data has been written. It
// also names the desktop entry, the icon and, on Wayland, the application.
inline constexpr char appID[] = "app.zaz.assistant";

// The name people see in the About box and the menus.
inline constexpr char appDisplayName[] = "zaz Assistant";

// The X window class, the desktop entry's StartupWMClass: taskbars group windows by it.
inline constexpr char appWindowClass[] = "zaz";

// The settings file's name (~/.config/zaz/assistant.conf), kept from before the window
// class was the application's name, so that existing settings stay where they are.
inline constexpr char appSettingsName[] = "assistant";

// The version of the build, from the build system's project version.
QString appVersion();

} // namespace zaz
