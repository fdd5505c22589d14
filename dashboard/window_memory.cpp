#include "dashboard/window_memory.h"

#include "platform/free_memory.h"

#include <QFont>

namespace zaz {

void returnWindowMemory()
{
    // Empties this thread's font cache, as Qt does at exit; fonts in use find theirs gone
    // and load a new one from the next cache.
    QFont::cleanup();
    returnFreeMemory();
}

} // namespace zaz
