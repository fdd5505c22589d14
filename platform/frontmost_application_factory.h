#pragma once

#include "platform/frontmost_application.h"

#include <memory>

namespace zaz {

// The back-end for the desktop the program runs on (x11/); where the desktop does not
// tell, one that knows no application.
std::unique_ptr<FrontmostApplication> createFrontmostApplication();

} // namespace zaz
