#pragma once

#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>

#include <optional>

namespace zaz {

// Notifications through the org.freedesktop.Notifications service on a bus (Xfce's,
// GNOME Shell's and KDE's desktops, dunst). Every call is asynchronous and given up after
// callTimeout, so a slow, absent or restarting server never holds up the caller's thread;
// a server that answers with an error shows nothing. The server's numbers for the
// notifications are kept per tag; a server that leaves the bus takes its notifications
// with it, and its numbers are never used with the next one, whose own notifications
// they may name. The body is escaped where the server reads markup in it.
class FreedesktopNotifications : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    // Who the notifications come from: the program's name, its icon's name and its
    // desktop entry's name without ".desktop".
    struct Sender {
        QString appName;
        QString icon;
        QString desktopEntry;
    };

    static constexpr int callTimeoutMs = 5000;

    FreedesktopNotifications(QDBusConnection bus, Sender sender, QObject *parent = nullptr);
    ~FreedesktopNotifications() override;

    void show(const QString &tag, const Notification &notification) override;
    void close(const QString &tag) override;

private slots:
    void actionInvoked(uint id, const QString &key);
    void notificationClosed(uint id, uint reason);

private:
    // One tag's notification: the server's number once it has answered, and what was
    // asked of it meanwhile.
    struct Shown {
        uint id = 0;
        bool answerAwaited = false;
        bool closeWanted = false;
        std::optional<Notification> next;
    };

    void askCapabilities();
    void notify(const QString &tag, const Notification &notification);
    void closeById(uint id);
    QString tagOf(uint id) const;
    void forgetServer();

    QDBusConnection m_bus;
    Sender m_sender;
    QDBusServiceWatcher m_serverWatch;
    QHash<QString, Shown> m_shown;
    // Whether the server reads markup in the body; unknown until it has been asked.
    std::optional<bool> m_bodyMarkup;
    bool m_capabilitiesAsked = false;
    // Shows waiting for the server's capabilities, in order.
    QList<std::pair<QString, Notification>> m_waiting;
    // Counts the servers gone; answers from one gone are dropped.
    quint64 m_serverGeneration = 0;
};

} // namespace zaz
