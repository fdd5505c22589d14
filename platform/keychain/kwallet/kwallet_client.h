#pragma once

#include "platform/keychain.h"
#include "platform/keychain/system_keychain_status.h"

#include <QDBusConnection>

#include <chrono>
#include <optional>

class QDBusMessage;

namespace zaz {

// Where a wallet daemon answers on the session bus.
struct KWalletEndpoint {
    QString service;
    QString path;
};

// The wallet daemon that can answer, running or activatable: the current one first,
// then the one of Plasma 5 (which the current one also answers to); none without a bus.
std::optional<KWalletEndpoint> reachableKWallet();

// One conversation with KDE's wallet daemon in the user's network wallet, each step
// waiting for its answer as callAndWait() does.
//
// Entries are the ones QtKeychain writes, so that keys stored by earlier versions are
// found: folder and application id the service, entry key the account; a binary secret
// is a stream entry, a text one a password entry.
class KWalletClient {
public:
    KWalletClient(QDBusConnection bus, KWalletEndpoint endpoint);

    Keychain::Result read(const QString &service, const QString &account);
    // Replaces the entry of service and account, whatever its type.
    Keychain::Result add(const QString &service, const QString &account, const QByteArray &secret);
    // Ok also when nothing was stored.
    Keychain::Result remove(const QString &service, const QString &account);

    static constexpr std::chrono::milliseconds stepWait = std::chrono::seconds(25);
    // Opening a closed wallet asks the user for its password.
    static constexpr std::chrono::milliseconds openWait = std::chrono::minutes(5);

private:
    QDBusMessage call(const QString &method, const QVariantList &args, std::chrono::milliseconds wait = stepWait);
    // The handle of the network wallet, opened for `appId`.
    std::optional<int> open(const QString &appId);
    std::optional<int> entryType(int handle, const QString &service, const QString &account);
    bool ensureFolder(int handle, const QString &service);
    Keychain::Result failure() const { return systemKeychainFailure(m_lastStatus); }

    QDBusConnection m_bus;
    KWalletEndpoint m_endpoint;
    SystemKeychainStatus m_lastStatus = SystemKeychainStatus::Other;
};

} // namespace zaz
