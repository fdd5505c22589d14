/*
 * Talks to KDE's wallet daemon over D-Bus, one method call per step, each waiting through
 * callAndWait. Every public operation first opens the network wallet with the service as
 * application id, then reads, writes or removes the entry in the folder named after the service.
 * call() records the bus error behind a failed step in m_lastStatus, and failure() reports that
 * status. A reply that merely has the wrong arguments therefore reports whatever an earlier error
 * left there, or Other.
 */
#include "platform/keychain/kwallet/kwallet_client.h"

#include "platform/keychain/dbus_steps.h"

using namespace Qt::StringLiterals;

namespace zaz {

namespace {

const QString walletInterface = QStringLiteral("org.kde.KWallet");
constexpr qsizetype maxWalletNameSize = 1024;

// The daemon's entry types.
enum EntryType { Unknown = 0, Password = 1, Stream = 2 };

} // namespace

std::optional<KWalletEndpoint> reachableKWallet()
{
    // kwalletd6 is probed before kwalletd5, and the object path follows the same name, e.g.
    // org.kde.kwalletd6 at /modules/kwalletd6.
    for (const char *name : {"kwalletd6", "kwalletd5"}) {
        const KWalletEndpoint endpoint{u"org.kde."_s + QLatin1String(name), u"/modules/"_s + QLatin1String(name)};
        if (sessionServiceReachable(endpoint.service))
            return endpoint;
    }
    return std::nullopt;
}

KWalletClient::KWalletClient(QDBusConnection bus, KWalletEndpoint endpoint)
    : m_bus(std::move(bus)), m_endpoint(std::move(endpoint))
{
}

QDBusMessage KWalletClient::call(const QString &method, const QVariantList &args, std::chrono::milliseconds wait)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_endpoint.service, m_endpoint.path, walletInterface, method);
    message.setArguments(args);
    const QDBusMessage reply = callAndWait(m_bus, message, wait);
    if (reply.type() == QDBusMessage::ErrorMessage)
        m_lastStatus = busErrorStatus(reply);
    return reply;
}

std::optional<int> KWalletClient::open(const QString &appId)
{
    const QDBusMessage wallet = call(u"networkWallet"_s, {});
    if (!isReply(wallet, "s"_L1))
        return std::nullopt;
    const QString name = argumentAt<QString>(wallet, 0);
    // An empty or oversized wallet name from the daemon is never used to open anything.
    if (name.isEmpty() || name.size() > maxWalletNameSize)
        return std::nullopt;
    // No window of ours to attach the password prompt to.
    const QDBusMessage opened = call(u"open"_s, {name, qlonglong(0), appId}, openWait);
    if (!isReply(opened, "i"_L1))
        return std::nullopt;
    const int handle = argumentAt<int>(opened, 0);
    // A negative handle is kept as Locked, so that failure() reports it to the caller.
    if (handle < 0) {
        m_lastStatus = SystemKeychainStatus::Locked; // refused, or its password not given
        return std::nullopt;
    }
    return handle;
}

std::optional<int> KWalletClient::entryType(int handle, const QString &service, const QString &account)
{
    // The service goes in twice: as the entry's folder and as the application id.
    const QDBusMessage reply = call(u"entryType"_s, {handle, service, account, service});
    if (!isReply(reply, "i"_L1))
        return std::nullopt;
    return argumentAt<int>(reply, 0);
}

bool KWalletClient::ensureFolder(int handle, const QString &service)
{
    const QDBusMessage has = call(u"hasFolder"_s, {handle, service, service});
    if (!isReply(has, "b"_L1))
        return false;
    if (argumentAt<bool>(has, 0))
        return true;
    // Only a missing folder is created; a failed check or a failed creation stops the add.
    const QDBusMessage made = call(u"createFolder"_s, {handle, service, service});
    return isReply(made, "b"_L1) && argumentAt<bool>(made, 0);
}

Keychain::Result KWalletClient::read(const QString &service, const QString &account)
{
    const std::optional<int> handle = open(service);
    if (!handle)
        return failure();
    const std::optional<int> type = entryType(*handle, service, account);
    if (!type)
        return failure();
    // Type 0 means there is no such entry, and it is reported as NotFound with its status code.
    if (*type == Unknown)
        return {Keychain::Outcome::NotFound, int(SystemKeychainStatus::NotFound), {}};
    // A map entry, or a type of a later daemon, is not one we or QtKeychain wrote.
    if (*type != Password && *type != Stream)
        return systemKeychainFailure(SystemKeychainStatus::Other);
    const bool text = *type == Password;
    const QDBusMessage reply = call(text ? u"readPassword"_s : u"readEntry"_s, {*handle, service, account, service});
    if (!isReply(reply, text ? "s"_L1 : "ay"_L1))
        return failure();
    // A password entry is text and becomes its UTF-8 bytes; a stream entry is already bytes.
    const QByteArray secret = text ? argumentAt<QString>(reply, 0).toUtf8() : argumentAt<QByteArray>(reply, 0);
    // The check runs after conversion, so a text secret counts in UTF-8 bytes, e.g. 40000
    // three-byte characters make 120000 bytes and exceed the 64 KiB limit.
    if (secret.size() > largestServiceSecret)
        return systemKeychainFailure(SystemKeychainStatus::Other);
    return {Keychain::Outcome::Ok, 0, secret};
}

Keychain::Result KWalletClient::add(const QString &service, const QString &account, const QByteArray &secret)
{
    const std::optional<int> handle = open(service);
    if (!handle || !ensureFolder(*handle, service))
        return failure();
    const QDBusMessage reply = call(u"writeEntry"_s, {*handle, service, account, secret, service});
    if (!isReply(reply, "i"_L1))
        return failure();
    // writeEntry answers 0 on success; any other code is reported as Other.
    if (argumentAt<int>(reply, 0) != 0)
        return systemKeychainFailure(SystemKeychainStatus::Other);
    return {Keychain::Outcome::Ok, 0, {}};
}

Keychain::Result KWalletClient::remove(const QString &service, const QString &account)
{
    const std::optional<int> handle = open(service);
    if (!handle)
        return failure();
    const QDBusMessage reply = call(u"removeEntry"_s, {*handle, service, account, service});
    if (!isReply(reply, "i"_L1))
        return failure();
    if (argumentAt<int>(reply, 0) == 0)
        return {Keychain::Outcome::Ok, 0, {}};
    // The daemon also refuses to remove an entry that is not there.
    const std::optional<int> type = entryType(*handle, service, account);
    // A nullopt type compares unequal to Unknown, so an unanswered lookup falls through to
    // failure() with the recorded status.
    if (type == Unknown)
        return {Keychain::Outcome::Ok, 0, {}};
    return type ? systemKeychainFailure(SystemKeychainStatus::Other) : failure();
}

} // namespace zaz
