#pragma once

#include "platform/keychain.h"
#include "platform/keychain/system_keychain_status.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>

#include <chrono>
#include <optional>

class QDBusMessage;

namespace zaz {

// One conversation with the desktop's Secret Service (org.freedesktop.secrets) on the
// session bus. Every step waits for its answer as callAndWait() does.
//
// Items are the ones QtKeychain writes, so that keys stored by earlier versions are found:
// schema "org.qt.keychain", attribute "server" the service, "user" the account, "type"
// "base64" (the secret is stored base64-encoded) or "plaintext".
//
// Secrets cross the bus unencrypted (the "plain" algorithm): the session bus is the user's
// own, and whoever can watch it can as well ask the service for the item itself.
class SecretServiceClient {
public:
    explicit SecretServiceClient(QDBusConnection bus);
    ~SecretServiceClient();
    SecretServiceClient(const SecretServiceClient &) = delete;
    SecretServiceClient &operator=(const SecretServiceClient &) = delete;

    Keychain::Result read(const QString &service, const QString &account);
    // Replaces the item of service and account, if there is one.
    Keychain::Result add(const QString &service, const QString &account, const QByteArray &secret);
    // Ok also when nothing was stored.
    Keychain::Result remove(const QString &service, const QString &account);

    // How long a step waits for the service, and a prompt for the user.
    static constexpr std::chrono::milliseconds stepWait = std::chrono::seconds(25);
    static constexpr std::chrono::milliseconds promptWait = std::chrono::minutes(5);

private:
    using Attributes = QMap<QString, QString>;
    struct Found {
        QList<QDBusObjectPath> unlocked;
        QList<QDBusObjectPath> locked;
    };
    enum class Unlocked { Yes, Refused, Failed };

    QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args);
    std::optional<QDBusObjectPath> openSession();
    std::optional<Found> search(const Attributes &attributes);
    std::optional<Found> searchUnlocking(const Attributes &attributes, Unlocked *unlocked);
    Unlocked unlock(const QList<QDBusObjectPath> &objects);
    Keychain::Result removeItems(const Attributes &attributes);
    std::optional<QDBusObjectPath> defaultCollection();
    // Shows the prompt at `path` ("/" is none) and waits for the user; its result, or
    // nothing when it was dismissed or failed.
    std::optional<QVariant> prompt(const QDBusObjectPath &path);
    // The failure of the last step that failed.
    Keychain::Result failure() const;

    QDBusConnection m_bus;
    std::optional<QDBusObjectPath> m_session;
    SystemKeychainStatus m_lastStatus = SystemKeychainStatus::Other;
};

} // namespace zaz
