/*
 * Plays the desktop notification service on a session bus connection of its own, so the program
 * under test reaches it over D-Bus as it would a real one. Notify() shows at once, or, while
 * answers is false, holds the call unanswered until answerHeld(). show() assigns ids and keeps the
 * list of notifications on screen. press(), dismiss() and CloseNotification() remove them through
 * takeAway(), which emits NotificationClosed with a reason.
 */
#include "tests/support/fake_notification_server.h"

namespace zaz {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

QDBusConnection newConnection()
{
    // A new connection name for each server, so a second instance gets its own connection instead
    // of the first one's.
    static int made = 0;
    return QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("fake-notification-server-%1").arg(++made));
}

} // namespace

FakeNotificationServer::FakeNotificationServer() : m_bus(newConnection())
{
    // Only slots and signals marked scriptable are exported.
    m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
        QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals);
    m_bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(serviceName);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++capabilityCalls;
    return capabilities;
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &icon,
    const QString &summary, const QString &body, const QStringList &actions, const QVariantMap &hints,
    int expireTimeout)
{
    const Shown asked{0, appName, replacesId, icon, summary, body, actions, hints, expireTimeout};
    if (!answers) {
        // With a delayed reply, the 0 returned below is never sent; answerHeld() sends the real
        // reply later.
        setDelayedReply(true);
        m_held.append({message(), asked});
        return 0;
    }
    return show(asked);
}

uint FakeNotificationServer::show(const Shown &asked)
{
    Shown shown = asked;
    // Keeps replacesId only while that notification is still on screen; replacing one already
    // closed gets a fresh id.
    shown.id = asked.replacesId != 0 && onScreen.contains(asked.replacesId) ? asked.replacesId : ++m_lastId;
    notified.append(shown);
    if (!onScreen.contains(shown.id))
        onScreen.append(shown.id);
    return shown.id;
}

void FakeNotificationServer::answerHeld()
{
    // Empties the held list before replying, so each held call is answered once.
    for (const auto &[call, asked] : std::exchange(m_held, {}))
        m_bus.send(call.createReply(show(asked)));
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closeCalls.append(id);
    // Reason 3 means closed by a CloseNotification call, and 2 (used below) means dismissed by the
    // user.
    if (onScreen.contains(id))
        takeAway(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("zaz tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::press(uint id, const QString &key)
{
    emit ActionInvoked(id, key);
    takeAway(id, 2);
}

void FakeNotificationServer::dismiss(uint id)
{
    takeAway(id, 2);
}

uint FakeNotificationServer::showForAnotherProgram()
{
    return show(
        {0, QStringLiteral("other"), 0, {}, QStringLiteral("mail"), {}, {QStringLiteral("default"), {}}, {}, -1});
}

void FakeNotificationServer::takeAway(uint id, uint reason)
{
    onScreen.removeAll(id);
    emit NotificationClosed(id, reason);
}

} // namespace zaz
