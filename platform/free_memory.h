#pragma once

namespace zaz {

// Gives the heap's free pages back to the system, after a large part of the program (a
// window and its pictures) has been let go; the C library would otherwise keep them for
// later allocations. Does nothing where the C library offers no way. Back-end: unix/.
void returnFreeMemory();

} // namespace zaz
