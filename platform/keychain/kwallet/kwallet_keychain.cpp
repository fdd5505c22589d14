/*
 * Runs each KWallet operation as a conversation: add and remove pass one to m_threads.run, while
 * read only hands its conversation back through readConversation. Each conversation finds the
 * daemon anew and talks to it through a fresh KWalletClient.
 */
#include "platform/keychain/kwallet/kwallet_keychain.h"

#include "platform/keychain/kwallet/kwallet_client.h"

namespace zaz {

namespace {

// A conversation with the daemon found on the conversation's own thread.
Keychain::Result withClient(const std::function<Keychain::Result(KWalletClient &)> &conversation)
{
    // The daemon is probed on every call, so one that started or stopped since the last call is
    // seen; when none answers the result is NoService.
    const std::optional<KWalletEndpoint> endpoint = reachableKWallet();
    if (!endpoint)
        return systemKeychainFailure(SystemKeychainStatus::NoService);
    KWalletClient client(QDBusConnection::sessionBus(), *endpoint);
    return conversation(client);
}

} // namespace

std::function<Keychain::Result()> KWalletKeychain::readConversation(
    const QString &service, const QString &account) const
{
    // Service and account are copied into the closure, so it stays valid after this call returns.
    return
        [service, account] { return withClient([&](KWalletClient &client) { return client.read(service, account); }); };
}

Keychain::Result KWalletKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    return m_threads.run([service, account, secret] {
        return withClient([&](KWalletClient &client) { return client.add(service, account, secret); });
    });
}

Keychain::Result KWalletKeychain::remove(const QString &service, const QString &account)
{
    return m_threads.run([service, account] {
        return withClient([&](KWalletClient &client) { return client.remove(service, account); });
    });
}

bool KWalletKeychain::serviceReachable()
{
    return reachableKWallet().has_value();
}

} // namespace zaz
