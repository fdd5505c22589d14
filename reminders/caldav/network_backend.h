#pragma once

#include "reminders/caldav/caldav_backend.h"

namespace zaz {

// The CalDAV back-end on Qt Network: what the module hands the program, and what tests and
// tools link in.
CalDavBackend &networkCalDavBackend();

} // namespace zaz
