#pragma once

#include "platform/desktop_notifications.h"

#include <memory>

namespace zaz {

// The desktop's notifications under the program's name, icon and desktop entry: the
// freedesktop.org notification service on the session bus, wherever there is one.
std::unique_ptr<DesktopNotifications> createDesktopNotifications();

} // namespace zaz
