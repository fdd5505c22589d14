/*
 * Shows and closes tagged desktop notifications through org.freedesktop.Notifications. show queues
 * notifications until GetCapabilities reveals whether bodies are markup, and then notify sends
 * them. m_shown maps each tag to the server's id, whether a Notify answer is pending, a newer
 * notification waiting to replace it, and a close request. The server's ActionInvoked and
 * NotificationClosed signals are mapped back to tags through the id. m_serverGeneration
 * invalidates pending answers when the server leaves or is replaced.
 */
#include "platform/notifications/freedesktop/freedesktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zaz {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// NotificationClosed's reasons: 1 expired, 2 dismissed by the user, 3 closed by a call.
constexpr uint dismissedByUser = 2;
// Notify's expire_timeout: the server's usual time, or never.
constexpr int serverChoosesExpiry = -1;
constexpr int neverExpires = 0;
constexpr uchar normalUrgency = 1;

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, Sender sender, QObject *parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_sender(std::move(sender)),
      m_serverWatch(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // These signals report every program's notifications, so the handlers filter them through
    // tagOf.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(
        service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
    // A server started by our first call only appears; one that leaves or is replaced
    // takes its notifications and its numbering with it.
    connect(&m_serverWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &oldOwner, const QString &) {
            if (!oldOwner.isEmpty())
                forgetServer();
        });
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::show(const QString &tag, const Notification &notification)
{
    // Once the capability is known, true or false, notifications go out directly. Until then only
    // the newest notification per tag waits.
    if (m_bodyMarkup) {
        notify(tag, notification);
        return;
    }
    m_waiting.removeIf([&tag](const auto &waiting) { return waiting.first == tag; });
    m_waiting.append({tag, notification});
    askCapabilities();
}

void FreedesktopNotifications::askCapabilities()
{
    // Only one GetCapabilities call is in flight at a time, and later shows just join the queue.
    if (m_capabilitiesAsked)
        return;
    m_capabilitiesAsked = true;
    auto *pending = new QDBusPendingCallWatcher(
        m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
        [this, generation = m_serverGeneration](QDBusPendingCallWatcher *reply) {
            reply->deleteLater();
            // An answer from a forgotten server is ignored, because forgetServer has already reset
            // the state and may have asked again.
            if (generation != m_serverGeneration)
                return;
            m_capabilitiesAsked = false;
            const QDBusPendingReply<QStringList> capabilities = *reply;
            // Only a server's answer is kept: without one the next show asks again, and
            // the body goes out escaped, which a server reading markup needs.
            if (!capabilities.isError())
                m_bodyMarkup = capabilities.value().contains(QStringLiteral("body-markup"));
            // The queue is emptied before sending, so each waiting notification goes out once.
            const QList<std::pair<QString, Notification>> waiting = std::exchange(m_waiting, {});
            for (const auto &[tag, notification] : waiting)
                notify(tag, notification);
        });
}

void FreedesktopNotifications::notify(const QString &tag, const Notification &notification)
{
    Shown &shown = m_shown[tag];
    // The server's number is needed to replace it: the newest waits for it.
    if (shown.answerAwaited) {
        // While the id is still unknown, only the newest notification is kept, and it cancels an
        // earlier close request.
        shown.next = notification;
        shown.closeWanted = false;
        return;
    }
    QStringList actions;
    for (const Action &action : notification.actions)
        actions << action.key << action.label;
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), m_sender.desktopEntry},
        {QStringLiteral("urgency"), QVariant::fromValue(normalUrgency)},
    };
    // The body is escaped unless the server said it reads no markup. When the capability is
    // unknown it is escaped as well, so "a < b" becomes "a &lt; b".
    const QString body = m_bodyMarkup.value_or(true) ? notification.body.toHtmlEscaped() : notification.body;
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call << m_sender.appName << shown.id << m_sender.icon << notification.summary << body << actions << hints
         << (notification.stays ? neverExpires : serverChoosesExpiry);
    shown.answerAwaited = true;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
        [this, tag, generation = m_serverGeneration](QDBusPendingCallWatcher *reply) {
            reply->deleteLater();
            if (generation != m_serverGeneration)
                return;
            // The entry may already be gone, for example if NotificationClosed matched its earlier
            // id.
            const auto found = m_shown.find(tag);
            if (found == m_shown.end())
                return;
            const QDBusPendingReply<uint> id = *reply;
            // After an error or an id of 0, the entry is dropped, and the next show starts a new
            // notification.
            if (id.isError() || id.value() == 0) {
                m_shown.erase(found);
                return;
            }
            found->answerAwaited = false;
            found->id = id.value();
            // A close requested during the wait uses the id that is now known.
            if (found->closeWanted) {
                closeById(found->id);
                m_shown.erase(found);
            } else if (found->next) {
                // The pending notification is cleared before being sent, so notify sees an empty
                // slot and waits for its own answer again.
                const Notification next = *std::exchange(found->next, std::nullopt);
                notify(tag, next);
            }
        });
}

void FreedesktopNotifications::close(const QString &tag)
{
    // Closing also cancels a show still queued for capabilities.
    m_waiting.removeIf([&tag](const auto &waiting) { return waiting.first == tag; });
    const auto found = m_shown.find(tag);
    if (found == m_shown.end())
        return;
    // The id is not known yet, so the close runs once Notify answers.
    if (found->answerAwaited) {
        found->closeWanted = true;
        found->next.reset();
        return;
    }
    closeById(found->id);
    m_shown.erase(found);
}

void FreedesktopNotifications::closeById(uint id)
{
    // Nothing to learn from the answer.
    m_bus.send(methodCall(QStringLiteral("CloseNotification")) << id);
}

QString FreedesktopNotifications::tagOf(uint id) const
{
    for (auto shown = m_shown.cbegin(); shown != m_shown.cend(); ++shown) {
        // An id of 0 never matches, so no entry is returned for it.
        if (shown->id == id && id != 0)
            return shown.key();
    }
    return {};
}

void FreedesktopNotifications::actionInvoked(uint id, const QString &key)
{
    // Every program's notifications are told of on the bus: only ours count.
    const QString tag = tagOf(id);
    if (!tag.isEmpty() && onAction)
        onAction(tag, key);
}

void FreedesktopNotifications::notificationClosed(uint id, uint reason)
{
    const QString tag = tagOf(id);
    if (tag.isEmpty())
        return;
    // The notification is forgotten, so the next show of this tag creates a new one instead of
    // replacing it.
    m_shown.remove(tag);
    if (onClosed)
        onClosed(tag, reason == dismissedByUser);
}

void FreedesktopNotifications::forgetServer()
{
    // Raising the generation turns every pending answer into a no-op before the state is cleared.
    ++m_serverGeneration;
    m_shown.clear();
    m_bodyMarkup.reset();
    m_capabilitiesAsked = false;
    if (!m_waiting.isEmpty())
        askCapabilities();
}

} // namespace zaz
