#pragma once

#include "platform/status_item.h"

#include <memory>

namespace zaz {

// The status item of this desktop, or nothing where there is no way to show one: our
// own StatusNotifierItem wherever a session bus is reachable (see status_item/README.md
// for macOS). `id` names the program to the panel, `title` to people.
std::unique_ptr<StatusItem> createStatusItem(const QString &id, const QString &title);

} // namespace zaz
