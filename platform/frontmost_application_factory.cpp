#include "platform/frontmost_application_factory.h"

#if defined(ZAZ_HAVE_XCB)
#include "platform/x11/x11_frontmost_application.h"
#endif

namespace zaz {

#if defined(ZAZ_HAVE_XCB)

std::unique_ptr<FrontmostApplication> createFrontmostApplication()
{
    // Knows no application either when the program does not run on an X server.
    return std::make_unique<X11FrontmostApplication>();
}

#else

namespace {

class UnknownFrontmostApplication : public FrontmostApplication {
public:
    std::optional<ApplicationIdentity> current() const override { return std::nullopt; }
    bool fullScreen() const override { return false; }
};

} // namespace

std::unique_ptr<FrontmostApplication> createFrontmostApplication()
{
    return std::make_unique<UnknownFrontmostApplication>();
}

#endif

} // namespace zaz
