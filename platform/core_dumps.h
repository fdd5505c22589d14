#pragma once

#include <QString>

namespace zaz {

// Keeps the process's memory, which holds the data key and the CalDAV password (and every
// copy the network and TLS code makes of it), out of core dumps for the rest of its life,
// as password managers do. Each of the two steps covers what the other leaves open: the
// core size limit, set to zero with its hard limit so that neither the process nor what it
// starts can raise it, stops a dump into a file and is obeyed by systemd-coredump; the
// kernel hands a dump to a helper in kernel.core_pattern whatever the limit, but not that
// of a process marked not dumpable (unless fs.suid_dumpable is 2). Being not dumpable also
// keeps other processes of the user from reading its memory. Call first thing in main().
// Gives why it could not be done, empty when it was. Back-end: unix/.
QString keepMemoryOutOfCoreDumps();

} // namespace zaz
