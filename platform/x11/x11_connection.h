#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zaz::x11 {

// Frees a reply or other buffer that xcb allocated with malloc.
struct FreeDeleter {
    void operator()(void *buffer) const { std::free(buffer); }
};

// An xcb reply, freed when it goes out of scope.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

// Qt's own connection to the X server; null when the program does not run on X11.
xcb_connection_t *connection();

// The number of the X screen the program runs on (from the display name, else 0).
int screenNumber();

// The atom named `name`, created if the server does not know it yet; XCB_ATOM_NONE on failure.
xcb_atom_t atom(xcb_connection_t *connection, std::string_view name);

} // namespace zaz::x11
