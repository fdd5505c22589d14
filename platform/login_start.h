#pragma once

#include <QString>

namespace zaz {

// Whether the program starts with the user's graphical session. Back-ends: xdg/.
class LoginStart {
public:
    virtual ~LoginStart() = default;

    virtual bool enabled() const = 0;
    // Turns starting at login on or off for this user; false, with the system's reason in
    // `error`, when that could not be written.
    virtual bool setEnabled(bool on, QString *error = nullptr) = 0;
};

} // namespace zaz
