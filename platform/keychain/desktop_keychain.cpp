/*
 * Picks the desktop's keychain service from the session's environment and from which services
 * answer on the bus, then builds that keychain. isKdeDesktop feeds chooseDesktopKeychain, and
 * createDesktopKeychain joins both with each service's reachability probe.
 */
#include "platform/keychain/desktop_keychain.h"

#include "platform/keychain/kwallet/kwallet_keychain.h"
#include "platform/keychain/secret_service/secret_service_keychain.h"

namespace zaz {

bool isKdeDesktop()
{
    // XDG_CURRENT_DESKTOP may list several names joined by colons, e.g. "KDE:Plasma" counts as
    // KDE; the older variables are read only when it is unset or empty.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    if (!desktops.isEmpty())
        return desktops.contains(QLatin1String("KDE"));
    return qEnvironmentVariable("DESKTOP_SESSION") == QLatin1String("kde") ||
        !qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

std::optional<DesktopKeychain> chooseDesktopKeychain(
    bool kdeDesktop, bool kwalletReachable, bool secretServiceReachable)
{
    if (kdeDesktop && kwalletReachable)
        return DesktopKeychain::KWallet;
    if (secretServiceReachable)
        return DesktopKeychain::SecretService;
    if (kwalletReachable)
        return DesktopKeychain::KWallet;
    return std::nullopt;
}

std::unique_ptr<Keychain> createDesktopKeychain(bool *reachable)
{
    const bool kde = isKdeDesktop();
    const std::optional<DesktopKeychain> chosen =
        chooseDesktopKeychain(kde, KWalletKeychain::serviceReachable(), SecretServiceKeychain::serviceReachable());
    *reachable = chosen.has_value();
    // With neither service reachable, the desktop's first choice is still built, e.g. outside KDE
    // this gives the Secret Service with reachable false.
    if (chosen.value_or(kde ? DesktopKeychain::KWallet : DesktopKeychain::SecretService) == DesktopKeychain::KWallet)
        return std::make_unique<KWalletKeychain>();
    return std::make_unique<SecretServiceKeychain>();
}

} // namespace zaz
