/*
 * Backs each keychain operation with a fresh SecretServiceClient on the session bus. add and
 * remove run their conversation through m_threads. read hands its conversation to the base class
 * through readConversation. The lambdas capture the strings by value because they run after the
 * caller's frame may be gone.
 */
#include "platform/keychain/secret_service/secret_service_keychain.h"

#include "platform/keychain/dbus_steps.h"
#include "platform/keychain/secret_service/secret_service_client.h"

namespace zaz {

std::function<Keychain::Result()> SecretServiceKeychain::readConversation(
    const QString &service, const QString &account) const
{
    return [service, account] { return SecretServiceClient(QDBusConnection::sessionBus()).read(service, account); };
}

Keychain::Result SecretServiceKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    return m_threads.run([service, account, secret] {
        return SecretServiceClient(QDBusConnection::sessionBus()).add(service, account, secret);
    });
}

Keychain::Result SecretServiceKeychain::remove(const QString &service, const QString &account)
{
    return m_threads.run(
        [service, account] { return SecretServiceClient(QDBusConnection::sessionBus()).remove(service, account); });
}

bool SecretServiceKeychain::serviceReachable()
{
    return sessionServiceReachable(QStringLiteral("org.freedesktop.secrets"));
}

} // namespace zaz
