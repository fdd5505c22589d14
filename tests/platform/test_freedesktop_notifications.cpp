#include "platform/notifications/freedesktop/freedesktop_notifications.h"
#include "tests/support/fake_notification_server.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace zaz;

namespace {

const DesktopNotifications::Notification due{QStringLiteral("リマインダー"), QStringLiteral("牛乳を買う"),
    {{QStringLiteral("complete"), QStringLiteral("完了")}, {QStringLiteral("default"), QStringLiteral("開く")}}, true};

// The notifications as the program makes them, on the test's own connection to the bus,
// writing down what the server tells them.
struct Client {
    Client()
        : notifications(QDBusConnection::sessionBus(),
              {QStringLiteral("zaz Assistant"), QStringLiteral("app.zaz.assistant"),
                  QStringLiteral("app.zaz.assistant")})
    {
        notifications.onAction = [this](const QString &tag, const QString &key) { actions << tag + ':' + key; };
        notifications.onClosed = [this](const QString &tag, bool byUser) {
            closed << tag + (byUser ? ":user" : ":expired");
        };
    }
    FreedesktopNotifications notifications;
    QStringList actions;
    QStringList closed;
};

// Lets the bus carry what is on its way, both ways, a few times over.
void settle()
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

} // namespace

class TestFreedesktopNotifications : public QObject {
    Q_OBJECT

private slots:
    // What the server is given: who it comes from, the texts, the buttons, the desktop
    // entry and how long it stays; the same tag again replaces it, another tag does not.
    void showsAndReplacesUnderATag()
    {
        FakeNotificationServer server;
        Client client;
        client.notifications.show("a", due);
        QTRY_COMPARE(server.notified.size(), 1);
        const FakeNotificationServer::Shown first = server.notified.first();
        QCOMPARE(first.appName, "zaz Assistant");
        QCOMPARE(first.icon, "app.zaz.assistant");
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.summary, "リマインダー");
        QCOMPARE(first.body, "牛乳を買う");
        QCOMPARE(first.actions, (QStringList{"complete", "完了", "default", "開く"}));
        QCOMPARE(first.hints.value("desktop-entry").toString(), "app.zaz.assistant");
        QCOMPARE(first.hints.value("urgency").toInt(), 1);
        QCOMPARE(first.expireTimeout, 0);

        DesktopNotifications::Notification brief = due;
        brief.stays = false;
        client.notifications.show("a", brief);
        QTRY_COMPARE(server.notified.size(), 2);
        QCOMPARE(server.notified[1].replacesId, first.id);
        QCOMPARE(server.notified[1].expireTimeout, -1);
        client.notifications.show("b", due);
        QTRY_COMPARE(server.notified.size(), 3);
        QCOMPARE(server.notified[2].replacesId, 0u);
        QCOMPARE(server.onScreen.size(), 2);
        // Asked once per server.
        QCOMPARE(server.capabilityCalls, 1);
    }

    // A body is text: a server that reads markup in it gets it escaped.
    void theBodyIsEscapedWhereTheServerReadsMarkup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("markup") << QStringList{"body", "body-markup", "actions"}
                                << QString("&lt;a href=&quot;x&quot;&gt;A&lt;/a&gt; &amp; B");
        QTest::newRow("plain") << QStringList{"body", "actions"} << QString("<a href=\"x\">A</a> & B");
    }
    void theBodyIsEscapedWhereTheServerReadsMarkup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        FakeNotificationServer server;
        server.capabilities = capabilities;
        Client client;
        DesktopNotifications::Notification notification = due;
        notification.body = "<a href=\"x\">A</a> & B";
        client.notifications.show("a", notification);
        QTRY_COMPARE(server.notified.size(), 1);
        QCOMPARE(server.notified.first().body, body);
    }

    // The server tells every program of every click: only ours reach the caller, by tag.
    void actionsAndDismissalsReachTheirTag()
    {
        FakeNotificationServer server;
        Client client;
        client.notifications.show("a", due);
        client.notifications.show("b", due);
        QTRY_COMPARE(server.onScreen.size(), 2);
        const uint other = server.showForAnotherProgram();
        server.press(other, "default");
        server.press(server.onScreen[1], "complete");
        server.dismiss(server.onScreen[0]);
        QTRY_COMPARE(client.closed.size(), 2);
        QCOMPARE(client.actions, QStringList{"b:complete"});
        QCOMPARE(client.closed, (QStringList{"b:user", "a:user"}));
        // Gone from the server: closing them asks nothing.
        client.notifications.close("a");
        settle();
        QCOMPARE(server.closeCalls, QList<uint>());
    }

    // Closing asks the server by the notification's number, also when its number is
    // still on the way; a close the caller asked for is not reported back.
    void closeReachesTheServer()
    {
        FakeNotificationServer server;
        Client client;
        client.notifications.show("a", due);
        QTRY_COMPARE(server.onScreen.size(), 1);
        client.notifications.close("a");
        QTRY_COMPARE(server.closeCalls, QList<uint>{server.notified[0].id});

        server.answers = false;
        client.notifications.show("b", due);
        QTRY_COMPARE(server.heldCalls(), 1);
        client.notifications.close("b");
        server.answerHeld();
        QTRY_COMPARE(server.closeCalls.size(), 2);
        QCOMPARE(server.closeCalls[1], server.notified[1].id);
        QVERIFY(server.onScreen.isEmpty());
        settle();
        QCOMPARE(client.closed, QStringList());
    }

    // A server that holds its answers holds up nothing: every call returns at once and
    // what was asked meanwhile follows once it answers, newest last.
    void aSlowServerHoldsNothingUp()
    {
        FakeNotificationServer server;
        server.answers = false;
        Client client;
        client.notifications.show("a", due);
        QTRY_COMPARE(server.heldCalls(), 1);
        DesktopNotifications::Notification newer = due;
        newer.body = "newer";
        client.notifications.show("a", newer);
        settle();
        QCOMPARE(server.heldCalls(), 1);
        server.answers = true;
        server.answerHeld();
        QTRY_COMPARE(server.notified.size(), 2);
        QCOMPARE(server.notified[1].replacesId, server.notified[0].id);
        QCOMPARE(server.notified[1].body, "newer");
        QCOMPARE(server.onScreen.size(), 1);
    }

    // No server at all: nothing shows, nothing fails; one that comes later is used, and
    // asked for its capabilities then.
    void withoutAServerNothingShowsUntilOneComes()
    {
        Client client;
        client.notifications.show("a", due);
        client.notifications.close("a");
        client.notifications.show("b", due);
        settle();
        FakeNotificationServer server;
        client.notifications.show("c", due);
        QTRY_COMPARE(server.notified.size(), 1);
        QCOMPARE(server.capabilityCalls, 1);
    }

    // A server that restarts numbers its notifications afresh: a number from the one
    // before must never close or replace another program's notification on the new one.
    void aRestartedServerIsNotToldOldNumbers()
    {
        Client client;
        auto first = std::make_unique<FakeNotificationServer>();
        client.notifications.show("a", due);
        QTRY_COMPARE(first->onScreen.size(), 1);
        first.reset();
        settle();

        FakeNotificationServer second;
        const uint others = second.showForAnotherProgram();
        client.notifications.close("a");
        client.notifications.show("b", due);
        QTRY_COMPARE(second.notified.size(), 2);
        second.press(others, "default");
        settle();
        QCOMPARE(second.closeCalls, QList<uint>());
        QCOMPARE(second.notified[1].replacesId, 0u);
        QCOMPARE(client.actions, QStringList());

        client.notifications.show("a", due);
        QTRY_COMPARE(second.notified.size(), 3);
        QCOMPARE(second.notified[2].replacesId, 0u);
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "test_freedesktop_notifications.moc"
