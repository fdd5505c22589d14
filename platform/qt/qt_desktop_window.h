#pragma once

#include "platform/desktop_window.h"

namespace zaz {

// What Qt alone can do: window flags already keep the window above others, and every
// platform but X11 without a compositing manager shows translucent windows.
class QtDesktopWindow : public DesktopWindow {
public:
    void prepareFloatingWindow(QWidget *window) override;
    bool translucencyWorks() override;
    void setShape(QWidget *window, const QRegion &region) override;
    QRect screenFrame() override;
};

} // namespace zaz
