#pragma once

#include <QString>

#include <memory>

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

// The back-end of the desktop the program runs on, for the program named `appID` at
// `programPath`.
std::unique_ptr<LoginStart> createLoginStart(const QString &appID, const QString &programPath);

} // namespace zaz
