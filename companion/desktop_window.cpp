/*
 * Answers the floating window's desktop questions: the usable screen area through Qt's screen list
 * and, in builds with XCB on an X11 session, the properties that keep the window on every
 * workspace and out of taskbars, and whether a compositing manager runs. Both X11 helpers take the
 * raw connection from Qt's native interface and intern atoms by name. Without that connection, or
 * without XCB, the window is left alone and translucency is taken as working.
 */
#include "companion/desktop_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#if defined(ZAZ_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <string>
#endif

namespace DesktopWindow {

QRect screenFrame()
{
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    const auto screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        return screens.first()->availableGeometry();
    return {0, 0, 1000, 700};
}

#if defined(ZAZ_HAVE_XCB)

namespace {

xcb_connection_t *x11Connection()
{
    // qGuiApp is null before the application object exists, and the X11 interface is null on other
    // platforms; either gives a null connection.
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const std::string &name)
{
    // The second argument is 0, so the server creates the atom when it is missing; a failed reply
    // yields XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // XCB allocates the reply with malloc and the caller owns it; free also accepts null.
    std::free(reply);
    return result;
}

} // namespace

void prepareFloatingWindow(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    // winId() creates the native window if there is none yet, so the properties land on a real X
    // window.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Set while the window is unmapped: a window manager reads both when it maps the
    // window. Qt adds its own states (above others) to ours when it shows the window.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
        32, 1, &allDesktops);
    const std::array<xcb_atom_t, 3> states = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(connection, "_NET_WM_STATE_SKIP_PAGER"), atom(connection, "_NET_WM_STATE_STICKY")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(states.size()), states.data());
    // Sends the queued requests now, so the server has them before Qt maps the window.
    xcb_flush(connection);
}

bool translucencyWorks()
{
    xcb_connection_t *connection = x11Connection();
    // No X11 connection means another window system, where transparent pixels are taken to work.
    if (!connection)
        return true;
    int screen = 0;
    int display = 0;
    char *host = nullptr;
    // A null name parses DISPLAY for its screen number, e.g. ":0.1" gives screen 1; if parsing
    // fails, screen 0 is used.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    // A compositing manager owns this selection for each screen it composites.
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + std::to_string(screen));
    // Interning creates missing atoms, so NONE here means the request itself failed.
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

#else

void prepareFloatingWindow(QWidget *)
{
}

bool translucencyWorks()
{
    return true;
}

#endif

} // namespace DesktopWindow
