/*
 * Helpers over Qt's xcb connection: finding the screen and its root window, naming atoms, and
 * reading or watching window properties. Each request waits for its reply, and replies are freed
 * through ReplyPtr. Errors are taken and freed here.
 */
#include "platform/x11/x11_connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <climits>
#include <cstring>

namespace zaz::x11 {

xcb_connection_t *connection()
{
    // qGuiApp is null before the application object exists, and the X11 interface is null on other
    // platforms.
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

int screenNumber()
{
    int screen = 0;
    int display = 0;
    char *host = nullptr;
    // With no name given, xcb reads DISPLAY: ":0.1" gives screen 1, and a missing or unparsable
    // name gives 0.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return screen;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Asking for screen 2 on a server with one screen leaves rem at 0, which gives
    // XCB_WINDOW_NONE.
    for (int skip = screenNumber(); skip > 0 && screens.rem > 0; --skip)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t *connection, std::string_view name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void listenForPropertyChanges(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    if (!attributes)
        return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Checked, so that a window closed in between gives no error to Qt's event handling.
    std::free(xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)));
}

std::optional<QByteArray> property(
    xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length is counted in 32-bit units: ask for all of it at once.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, UINT_MAX / 4);
    // An error (the window is gone) comes back here rather than among Qt's events.
    xcb_generic_error_t *error = nullptr;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    // A property that is missing has type NONE. The second test keeps a request for type NONE from
    // being taken as a match.
    if (!reply || reply->type != type || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return QByteArray(value, xcb_get_property_value_length(reply.get()));
}

std::optional<uint32_t> cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const std::optional<QByteArray> value = property(connection, window, name, type);
    // A value shorter than four bytes gives nothing. memcpy reads the first value without needing
    // aligned data.
    if (!value || value->size() < qsizetype(sizeof(uint32_t)))
        return std::nullopt;
    uint32_t first;
    std::memcpy(&first, value->constData(), sizeof first);
    return first;
}

} // namespace zaz::x11
