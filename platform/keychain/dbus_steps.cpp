#include "platform/keychain/dbus_steps.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace zaz {

QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds wait)
{
    QDBusPendingCall pending = bus.asyncCall(message, int(wait.count()));
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!pending.isFinished())
        loop.exec(); // returns at once once the thread is told to quit
    return pending.isFinished()
        ? pending.reply()
        : message.createErrorReply(QDBusError::Timeout, QStringLiteral("the conversation was stopped"));
}

bool isReply(const QDBusMessage &reply, QLatin1StringView signature)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature;
}

SystemKeychainStatus busErrorStatus(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
        return SystemKeychainStatus::NoService;
    return SystemKeychainStatus::Other;
}

bool sessionServiceReachable(const QString &name)
{
    // Asked on a connection of its own, closed again: once the shared connection's bus
    // interface was made on the calling thread, which does not turn its event loop while
    // a keychain call waits, the calls' prompt signals never arrived.
    const QString connectionName = QStringLiteral("zaz-keychain-probe");
    bool reachable = false;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        if (bus.isConnected() && bus.interface())
            reachable = bus.interface()->isServiceRegistered(name).value() ||
                bus.interface()->activatableServiceNames().value().contains(name);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return reachable;
}

} // namespace zaz
