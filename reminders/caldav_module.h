#pragma once

#include "reminders/caldav/caldav_backend.h"

#include <QString>

namespace zaz {

// Where the module of a program in `executableDir` lies: lib/zaz/modules/caldav.so beside the
// program's bin/, in an installed prefix as in a build folder.
QString calDavModulePath(const QString &executableDir);

// The CalDAV back-end from the module at `path`, or why it cannot be had (no such file,
// not a module, not one that fits this program). A module loaded stays loaded for the rest
// of the run.
CalDavBackendLookup loadCalDavModule(const QString &path);

// The program's CalDAV back-end: its module, loaded on the first call; every later call
// gives the first call's answer.
CalDavBackendLookup programCalDavModule();

} // namespace zaz
