/*
 * Sets the core size limit to zero and, on Linux, marks the process undumpable. Returns the last
 * failure's error text, or an empty string.
 */
#include "platform/core_dumps.h"

#include <cerrno>
#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace zaz {

QString keepMemoryOutOfCoreDumps()
{
    QString problem;
    const struct rlimit none = {0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0)
        problem = qt_error_string(errno);
#if defined(__linux__)
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        problem = qt_error_string(errno);
#endif
    return problem;
}

} // namespace zaz
