#pragma once

#include "platform/qt/qt_desktop_window.h"

namespace zaz {

// Qt's own window handling with the answers a test chooses: whether translucency works
// (false: the display of an X server without a compositing manager), and a count of the
// windows prepared for floating.
class FakeDesktopWindow : public QtDesktopWindow {
public:
    explicit FakeDesktopWindow(bool translucent = true) : m_translucent(translucent) { }

    void prepareFloatingWindow(QWidget *) override { ++m_prepared; }
    bool translucencyWorks() override { return m_translucent; }

    void setTranslucent(bool translucent) { m_translucent = translucent; }
    int preparedCount() const { return m_prepared; }

private:
    bool m_translucent;
    int m_prepared = 0;
};

} // namespace zaz
