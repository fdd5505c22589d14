#pragma once

#include "platform/caldav_backend.h"

#include <QString>

namespace zaz {

// The function the CalDAV module exports, by this name: it gives the module's back-end.
using CalDavModuleEntry = CalDavBackend *(*)();
inline constexpr char calDavModuleEntryName[] = "zaz_caldav_backend";

// Where the module of a program in `executableDir` lies: lib/zaz/caldav.so beside the
// program's bin/, in an installed prefix as in a build folder.
QString calDavModulePath(const QString &executableDir);

// The CalDAV back-end from its module, loaded on the first call; the module stays loaded
// for the rest of the run, and every later call gives the first call's answer.
CalDavBackendLookup loadCalDavModule();

} // namespace zaz
