#pragma once

#include "platform/keychain.h"

#include <QString>

#include <memory>
#include <optional>

namespace zaz {

enum class KeychainBackend {
    System,  // the operating system's keychain service
    KeyFile, // a file readable only by the user, where no keychain service exists
};

// Which back-end holds the key: the one recorded when the key was made, for good;
// otherwise a key file that already holds items; otherwise the system keychain when its
// service is reachable, and a key file only when none is.
KeychainBackend chooseKeychainBackend(
    std::optional<KeychainBackend> recorded, bool keyFileHoldsItems, bool systemReachable);

// The user's keychain. `folder` is a per-user configuration folder of the application
// (never the data folder): it records which back-end made the key and holds the key file
// when that back-end is used. The first successful add records its back-end there.
std::unique_ptr<Keychain> createKeychain(const QString &folder);

// The system's secret service alone, for when no configuration folder can record a choice.
std::unique_ptr<Keychain> createSystemKeychain();

} // namespace zaz
