#pragma once

#include <QString>

namespace zaz {

// The system's reason for a failed call (an errno value), in the words of the interface,
// for messages the user reads; the system's own text for a reason without them.
QString describeSystemError(int error);

} // namespace zaz
