#pragma once

#include "platform/frontmost_application.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

namespace zaz {

// Follows the window manager's _NET_ACTIVE_WINDOW on the root window and names the owner
// of the active window from its properties: _NET_WM_PID, _GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE and WM_CLASS, and the desktop entry they lead to; follows the
// active window's _NET_WM_STATE for full screen. Runs on Qt's own connection; without one
// (not on X11) it knows no application and no full-screen window.
class X11FrontmostApplication : public FrontmostApplication, private QAbstractNativeEventFilter {
public:
    X11FrontmostApplication();
    ~X11FrontmostApplication() override;

    std::optional<ApplicationIdentity> current() const override { return m_current; }
    bool fullScreen() const override { return m_fullScreen; }

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void activeWindowChanged();
    void stateChanged();

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreenState = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::optional<ApplicationIdentity> m_current;
    bool m_fullScreen = false;
};

} // namespace zaz
