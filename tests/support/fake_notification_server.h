#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace zaz {

// A desktop's notification service on a connection of its own to the session bus, as
// another program would run it: it keeps what it is asked to show and close, and acts
// out the user's clicks. Destroying it is the server leaving the bus.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // What GetCapabilities answers.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    // While false, Notify calls are held unanswered until answerHeld(), or for good.
    bool answers = true;
    // Every Notify call, in order.
    QList<Shown> notified;
    // The notifications on screen now, by number.
    QList<uint> onScreen;
    // The numbers CloseNotification was called with.
    QList<uint> closeCalls;
    int capabilityCalls = 0;

    // The user presses the action `key` of notification `id`; the server then takes it away.
    void press(uint id, const QString &key);
    // The user dismisses notification `id`.
    void dismiss(uint id);
    // A notification another program shows.
    uint showForAnotherProgram();
    qsizetype heldCalls() const { return m_held.size(); }
    // Answers the Notify calls held, in order, as if they came now.
    void answerHeld();

public slots:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

signals:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString &key);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    void takeAway(uint id, uint reason);

    uint show(const Shown &asked);

    QDBusConnection m_bus;
    uint m_lastId = 0;
    QList<std::pair<QDBusMessage, Shown>> m_held;
};

} // namespace zaz
