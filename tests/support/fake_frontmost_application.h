#pragma once

#include "platform/frontmost_application.h"

namespace zaz {

// A desktop where the test brings applications to the front.
class FakeFrontmostApplication : public FrontmostApplication {
public:
    std::optional<ApplicationIdentity> current() const override { return m_current; }

    // `application` comes to the front: it becomes current and onActivated hears of it.
    void activate(const ApplicationIdentity &application)
    {
        m_current = application;
        if (onActivated)
            onActivated(application);
    }

    // The focus leaves every application (a desktop click, the last window closed).
    void clear() { m_current.reset(); }

private:
    std::optional<ApplicationIdentity> m_current;
};

} // namespace zaz
