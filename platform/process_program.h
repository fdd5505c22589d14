#pragma once

#include <QString>

#include <optional>

namespace zaz {

// The file name of the program that process `pid` runs ("gnome-shell"), where the system
// tells; none for a process that is gone or not the user's own.
std::optional<QString> programOfProcess(qint64 pid);

} // namespace zaz
