#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zaz {

// An application as the desktop names it.
struct ApplicationIdentity {
    QString identifier;   // stable and unique: a bundle identifier, a desktop entry's id; may be empty
    QString displayName;  // what a person calls it; may be empty
    qint64 processId = 0; // 0 when unknown

    friend bool operator==(const ApplicationIdentity &, const ApplicationIdentity &) = default;
};

// The application the user is working in: the owner of the focused window, followed as
// the focus moves between applications.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // The application in front now; nothing when no window has the focus or its owner cannot be told.
    virtual std::optional<ApplicationIdentity> current() const = 0;

    // Called on the UI thread each time another application comes to the front, this one included.
    std::function<void(const ApplicationIdentity &)> onActivated;
};

// The back-end for the desktop the program runs on (x11/); where the desktop does not
// tell, one that knows no application.
std::unique_ptr<FrontmostApplication> createFrontmostApplication();

} // namespace zaz
