#pragma once

#include "platform/login_start.h"

#include <memory>

namespace zaz {

// The back-end of the desktop the program runs on, for the program named `appID` at
// `programPath`.
std::unique_ptr<LoginStart> createLoginStart(const QString &appID, const QString &programPath);

} // namespace zaz
