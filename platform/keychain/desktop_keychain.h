#pragma once

#include "platform/keychain.h"

#include <memory>
#include <optional>

namespace zaz {

// The keychain services of a Linux desktop.
enum class DesktopKeychain { SecretService, KWallet };

// Whether the session is KDE's, as its environment tells.
bool isKdeDesktop();

// The service that holds keys, in the order QtKeychain chose it for earlier versions: on
// KDE the wallet first, elsewhere the Secret Service first; nothing when neither can
// answer.
std::optional<DesktopKeychain> chooseDesktopKeychain(
    bool kdeDesktop, bool kwalletReachable, bool secretServiceReachable);

// The desktop's keychain, for when one is known to hold or to be meant to hold the key:
// the service chosen as above, or when neither answers yet (a session still starting),
// the desktop's first choice. `reachable` tells whether any can answer.
std::unique_ptr<Keychain> createDesktopKeychain(bool *reachable);

} // namespace zaz
