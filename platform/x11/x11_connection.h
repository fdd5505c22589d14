#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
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

// The root window of that screen; XCB_WINDOW_NONE when the server has no such screen.
xcb_window_t rootWindow(xcb_connection_t *connection);

// The atom named `name`, created if the server does not know it yet; XCB_ATOM_NONE on failure.
xcb_atom_t atom(xcb_connection_t *connection, std::string_view name);

// Adds property changes of `window` to the events this connection receives, keeping the
// ones it already asked for there (event masks are per connection, and Qt's may listen on
// the same window). Does nothing when the window is gone.
void listenForPropertyChanges(xcb_connection_t *connection, xcb_window_t window);

// The whole value of `property` on `window` when it has the given type (32-bit values in the
// machine's byte order); nothing when the window or the property is missing or of another type.
std::optional<QByteArray> property(
    xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

// The first 32-bit value of a property of `type` (a CARDINAL, a WINDOW).
std::optional<uint32_t> cardinal(
    xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type = XCB_ATOM_CARDINAL);

} // namespace zaz::x11
