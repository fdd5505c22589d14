#pragma once

#include "platform/keychain.h"

#include <QString>

namespace zaz {

// The codes of the system keychain's failures, as a message shows them. They keep the
// numbers earlier versions showed for the same situations.
enum class SystemKeychainStatus {
    NotFound = 1,
    DeniedByUser = 3, // the user dismissed the keychain's prompt
    Locked = 4,       // the keychain stayed locked or refused the program
    NoService = 5,    // nothing on the session bus provides the keychain
    Other = 7,
};

// What a failure means for the user.
QString describeSystemKeychainStatus(SystemKeychainStatus status);

// A failed call with that status and its explanation.
Keychain::Result systemKeychainFailure(SystemKeychainStatus status);

// A call that failed because the keychain is known to be locked, and stayed so.
Keychain::Result lockedKeychainFailure();

} // namespace zaz
