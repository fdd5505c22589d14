/*
 * Uses the X11 back-end only when XCB support is built in and Qt runs on the xcb platform;
 * otherwise it uses the Qt back-end.
 */
#include "platform/desktop_window_factory.h"

#include "platform/qt/qt_desktop_window.h"
#if defined(ZAZ_HAVE_XCB)
#include "platform/x11/x11_desktop_window.h"
#endif

#include <QGuiApplication>

namespace zaz {

std::unique_ptr<DesktopWindow> createDesktopWindow()
{
#if defined(ZAZ_HAVE_XCB)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<X11DesktopWindow>();
#endif
    return std::make_unique<QtDesktopWindow>();
}

} // namespace zaz
