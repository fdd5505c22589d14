#pragma once

#include "platform/keychain/system_keychain_status.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLatin1StringView>

#include <chrono>

namespace zaz {

// Far above any key of ours: a larger secret from a keychain service is not one we wrote.
constexpr qsizetype largestServiceSecret = 64 * 1024;

// Sends a call and waits for its answer in an event loop of the calling thread, which
// must be a conversation thread of its own: QThread::quit() on it ends the wait at once,
// and the step then answers with an error.
QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds wait);

// Whether a step answered with the arguments the protocol gives it; anything else is a
// failure, never read.
bool isReply(const QDBusMessage &reply, QLatin1StringView signature);

// What an error answer of the bus itself means; Other for the service's own errors.
SystemKeychainStatus busErrorStatus(const QDBusMessage &reply);

// Whether a service can answer on the session bus: running or activatable.
bool sessionServiceReachable(const QString &name);

template <typename T> T argumentAt(const QDBusMessage &reply, int index)
{
    const QList<QVariant> arguments = reply.arguments();
    if (index >= arguments.size())
        return T();
    const QVariant &value = arguments.at(index);
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

} // namespace zaz
