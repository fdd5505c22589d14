#pragma once

#include "platform/desktop_window.h"

#include <memory>

namespace zaz {

// The back-end for the display the program runs on.
std::unique_ptr<DesktopWindow> createDesktopWindow();

} // namespace zaz
