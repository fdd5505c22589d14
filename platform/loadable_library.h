#pragma once

#include <QString>

namespace zaz {

// Why the shared library at `path` cannot be loaded safely; empty when it can. The dynamic
// loader maps a library's segments as its program headers describe them, and touching a
// page past the end of a truncated file (a package upgrade cut short) raises SIGBUS: so
// only a regular file, opened without waiting on it, whose ELF header and program headers
// fit the machine and whose segments all lie within the file, is let through. Back-end:
// unix/.
QString unloadableLibraryReason(const QString &path);

} // namespace zaz
