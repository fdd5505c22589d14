#include "platform/qt/qt_desktop_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zaz {

void QtDesktopWindow::prepareFloatingWindow(QWidget *)
{
}

bool QtDesktopWindow::translucencyWorks()
{
    return true;
}

void QtDesktopWindow::setShape(QWidget *window, const QRegion &region)
{
    // Qt passes the mask on to the window system: an X11 shape, a Wayland input region.
    window->setMask(region);
}

QRect QtDesktopWindow::screenFrame()
{
    // The first screen when there is no primary one; a plausible area when there are none.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    const auto screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        return screens.first()->availableGeometry();
    return {0, 0, 1000, 700};
}

} // namespace zaz
