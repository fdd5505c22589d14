#pragma once

#include <QString>

#include <functional>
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
// the focus moves between applications, and whether that window fills the screen.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // The application in front now; nothing when no window has the focus or its owner cannot be told.
    virtual std::optional<ApplicationIdentity> current() const = 0;

    // Whether the window in front is full screen (a film, a game, a presentation); false
    // where the desktop does not tell.
    virtual bool fullScreen() const = 0;

    // Called on the UI thread each time another application comes to the front, this one included.
    std::function<void(const ApplicationIdentity &)> onActivated;
    // Called on the UI thread when fullScreen() changes, with its new value.
    std::function<void(bool)> onFullScreenChanged;
};

} // namespace zaz
