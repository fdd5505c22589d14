#pragma once

#include "platform/keychain.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>

#include <chrono>
#include <optional>

class QDBusMessage;

namespace zaz {

// The codes of the system keychain's failures, as a message shows them. They keep the
// numbers earlier versions showed for the same situations.
enum class SecretServiceStatus {
    NotFound = 1,
    DeniedByUser = 3, // the user dismissed the keyring's prompt
    Locked = 4,       // the keyring stayed locked
    NoService = 5,    // nothing on the session bus provides the Secret Service
    Other = 7,
};

// One conversation with the desktop's Secret Service (org.freedesktop.secrets) on the
// session bus. Every step waits for its answer in an event loop of the calling thread,
// which must be a thread of the conversation's own: QThread::quit() on it ends a wait at
// once, and the conversation then fails.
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
    static Keychain::Result failure(SecretServiceStatus status);
    // The failure of the last step that failed.
    Keychain::Result failure() const;

    QDBusConnection m_bus;
    std::optional<QDBusObjectPath> m_session;
    SecretServiceStatus m_lastStatus = SecretServiceStatus::Other;
};

// What a failure means for the user.
QString describeSecretServiceStatus(SecretServiceStatus status);

} // namespace zaz
