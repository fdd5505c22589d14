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
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(name).value() ||
        bus.interface()->activatableServiceNames().value().contains(name);
}

} // namespace zaz
