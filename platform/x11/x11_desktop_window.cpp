#include "platform/x11/x11_desktop_window.h"

#include "platform/x11/x11_connection.h"

#include <QWidget>

#include <array>
#include <string>

namespace zaz {

void X11DesktopWindow::prepareFloatingWindow(QWidget *window)
{
    xcb_connection_t *connection = x11::connection();
    if (!connection || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Set while the window is unmapped: a window manager reads both when it maps the
    // window. Qt adds its own states (above others) to ours when it shows the window.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11::atom(connection, "_NET_WM_DESKTOP"),
        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const std::array<xcb_atom_t, 3> states = {x11::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        x11::atom(connection, "_NET_WM_STATE_SKIP_PAGER"), x11::atom(connection, "_NET_WM_STATE_STICKY")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11::atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM,
        32, static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

bool X11DesktopWindow::translucencyWorks()
{
    xcb_connection_t *connection = x11::connection();
    if (!connection)
        return true;
    // A compositing manager owns this selection for each screen it composites.
    const xcb_atom_t selection = x11::atom(connection, "_NET_WM_CM_S" + std::to_string(x11::screenNumber()));
    if (selection == XCB_ATOM_NONE)
        return false;
    const x11::ReplyPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

} // namespace zaz
