#pragma once

#include "platform/qt/qt_desktop_window.h"

namespace zaz {

// On an X server: window manager hints that Qt does not set, and a compositing manager
// found through the selection it owns. Shapes and screens as Qt does them.
class X11DesktopWindow : public QtDesktopWindow {
public:
    void prepareFloatingWindow(QWidget *window) override;
    bool translucencyWorks() override;
};

} // namespace zaz
