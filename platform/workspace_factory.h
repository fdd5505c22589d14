#pragma once

#include "platform/workspace.h"

#include <memory>

namespace zaz {

// The back-end of the desktop the program runs on.
std::unique_ptr<Workspace> createWorkspace();

} // namespace zaz
