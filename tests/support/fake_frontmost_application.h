#pragma once

#include "platform/frontmost_application.h"

namespace zaz {

// A desktop where the test brings applications to the front.
class FakeFrontmostApplication : public FrontmostApplication {
public:
    std::optional<ApplicationIdentity> current() const override { return m_current; }
    bool fullScreen() const override { return m_fullScreen; }

    // `application` comes to the front: it becomes current and onActivated hears of it.
    void activate(const ApplicationIdentity &application)
    {
        m_current = application;
        if (onActivated)
            onActivated(application);
    }

    // The focus leaves every application (a desktop click, the last window closed).
    void clear() { m_current.reset(); }

    // The window in front enters or leaves full screen; onFullScreenChanged hears of a change.
    void setFullScreen(bool fullScreen)
    {
        if (fullScreen == m_fullScreen)
            return;
        m_fullScreen = fullScreen;
        if (onFullScreenChanged)
            onFullScreenChanged(fullScreen);
    }

private:
    std::optional<ApplicationIdentity> m_current;
    bool m_fullScreen = false;
};

} // namespace zaz
