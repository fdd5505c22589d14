#include "app/reminder_alerts.h"
#include "companion/reminder_snoozes.h"
#include "platform/notifications/freedesktop/freedesktop_notifications.h"
#include "reminders/fake/fake_reminders_store.h"
#include "settings/settings_model.h"
#include "tests/support/fake_event_sound.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));

// One run of the program's reminder alerts as the launch wires them: the notifications on
// the test's own bus connection (a notification server of the test's is there unless a
// test says otherwise), reminders in memory, a sound theme and time moved by hand, and
// the status item's titles, the to-do tab and the lists' reloads written down.
struct Desk {
    explicit Desk(SettingsStore &settings, FakeRemindersStore &store)
        : store(store),
          time(morning),
          notifications(QDBusConnection::sessionBus(),
              {QStringLiteral("zaz Assistant"), QStringLiteral("app.zaz.assistant"),
                  QStringLiteral("app.zaz.assistant")}),
          alerts({store, settings, time, &notifications, &sound, [this] { ++beeps; }}),
          snoozes(store, time, settings)
    {
        alerts.onUnseenChanged = [this](const QStringList &titles) { unseen = titles; };
        alerts.onOpenTodo = [this] { ++todoOpened; };
        alerts.onCompleted = [this] { ++listsReloaded; };
        alerts.onSnooze = [this](const Reminder &reminder) { snoozes.snooze(reminder); };
        snoozes.onDue = [this](const Reminder &reminder) { alerts.announce(reminder); };
        snoozes.start();
    }

    FakeRemindersStore &store;
    ManualTime time;
    FakeEventSound sound;
    FreedesktopNotifications notifications;
    ReminderAlerts alerts;
    ReminderSnoozes snoozes;
    int beeps = 0;
    QStringList unseen;
    int todoOpened = 0;
    int listsReloaded = 0;
};

Reminder addDue(FakeRemindersStore &store, const QString &title)
{
    Reminder reminder = RemindersStore::createReminder(*store.defaultList, title);
    reminder.due = morning.addSecs(-60);
    store.items.append(reminder);
    return reminder;
}

} // namespace

class TestReminderAlerts : public QObject {
    Q_OBJECT

private:
    MemorySettings m_settings;
    FakeRemindersStore m_store;
    std::unique_ptr<FakeNotificationServer> m_server;

    FakeNotificationServer &server() { return *m_server; }

private slots:
    void init()
    {
        m_settings.values.clear();
        m_store.items.clear();
        m_store.accessState = RemindersAccess::Granted;
        m_store.writesUntilFailure = -1;
        m_server = std::make_unique<FakeNotificationServer>();
    }
    void cleanup() { m_server.reset(); }

    // An announced reminder shows on the desktop with its two buttons, sounds, and waits
    // to be seen in the status item.
    void anAnnouncementReachesTheDesktop()
    {
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QCOMPARE(desk.unseen, QStringList{"牛乳を買う"});
        QCOMPARE(desk.sound.requested, QStringList{"message-new-instant"});
        QTRY_COMPARE(server().notified.size(), 1);
        const FakeNotificationServer::Shown shown = server().notified.first();
        QCOMPARE(shown.summary, "リマインダー");
        QCOMPARE(shown.body, "牛乳を買う");
        QCOMPARE(
            shown.actions, (QStringList{"complete", "完了", "snooze", "10分後にもう一度", "default", "ToDoを開く"}));
        QCOMPARE(shown.hints.value("desktop-entry").toString(), "app.zaz.assistant");
    }

    // The theme's instant-message sound, its bell where it has none, the X bell where
    // nothing plays; nothing with the sound turned off.
    void theSoundOfAnAnnouncement_data()
    {
        QTest::addColumn<QVariant>("soundSetting");
        QTest::addColumn<bool>("themePlays");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("beeps");
        QTest::newRow("theme") << QVariant() << true << QStringList{"message-new-instant"} << 0;
        QTest::newRow("no theme") << QVariant(true) << false << QStringList{"message-new-instant", "bell"} << 1;
        QTest::newRow("turned off") << QVariant(false) << true << QStringList() << 0;
    }
    void theSoundOfAnAnnouncement()
    {
        QFETCH(QVariant, soundSetting);
        QFETCH(bool, themePlays);
        QFETCH(QStringList, asked);
        QFETCH(int, beeps);
        if (soundSetting.isValid())
            m_settings.setValue("focusEndSound", soundSetting);
        Desk desk(m_settings, m_store);
        desk.sound.plays = themePlays;
        desk.alerts.announce(addDue(m_store, "電話する"));
        QCOMPARE(desk.sound.requested, asked);
        QCOMPARE(desk.beeps, beeps);
    }

    // 完了 completes the reminder in its store and ends everything about it.
    void completeFromTheNotification()
    {
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QTRY_COMPARE(server().onScreen.size(), 1);
        server().press(server().onScreen.first(), "complete");
        QTRY_VERIFY(m_store.items.first().completed);
        QCOMPARE(*m_store.items.first().completed, morning);
        QCOMPARE(desk.unseen, QStringList());
        QCOMPARE(desk.listsReloaded, 1);
        QVERIFY(server().onScreen.isEmpty());
    }

    // A completion the store refuses leaves the reminder open and asking to be seen.
    void aFailedCompletionAsksAgain()
    {
        m_store.writesUntilFailure = 0;
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QTRY_COMPARE(server().onScreen.size(), 1);
        server().press(server().onScreen.first(), "complete");
        QTRY_COMPARE(server().notified.size(), 2);
        QVERIFY(!m_store.items.first().completed);
        QCOMPARE(desk.unseen, QStringList{"牛乳を買う"});
        QCOMPARE(desk.listsReloaded, 0);
    }

    // Put off, it is seen for now and announced again ten minutes later, also by a
    // program started again meanwhile; completed meanwhile, it never comes back.
    void snoozeComesBackTenMinutesLater_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("completedMeanwhile");
        QTest::newRow("same run") << false << false;
        QTest::newRow("after a restart") << true << false;
        QTest::newRow("completed meanwhile") << false << true;
    }
    void snoozeComesBackTenMinutesLater()
    {
        QFETCH(bool, restart);
        QFETCH(bool, completedMeanwhile);
        auto desk = std::make_unique<Desk>(m_settings, m_store);
        desk->alerts.announce(addDue(m_store, "電話する"));
        QTRY_COMPARE(server().onScreen.size(), 1);
        server().press(server().onScreen.first(), "snooze");
        QTRY_COMPARE(desk->unseen, QStringList());
        QVERIFY(server().onScreen.isEmpty());

        desk->time.advance(5min);
        if (restart) {
            desk.reset();
            desk = std::make_unique<Desk>(m_settings, m_store);
            desk->time.advance(5min);
        }
        if (completedMeanwhile)
            m_store.items.first().completed = desk->time.now();
        desk->time.advance(5min - 1s);
        QCoreApplication::processEvents();
        QCOMPARE(server().notified.size(), 1);
        desk->time.advance(1s);
        if (completedMeanwhile) {
            QTRY_VERIFY(m_settings.value(ReminderSnoozes::storedKey).toStringList().isEmpty());
            QCOMPARE(desk->unseen, QStringList());
            return;
        }
        QTRY_COMPARE(server().notified.size(), 2);
        QCOMPARE(server().notified[1].body, "電話する");
        QCOMPARE(desk->unseen, QStringList{"電話する"});
        QVERIFY(m_settings.value(ReminderSnoozes::storedKey).toStringList().isEmpty());
    }

    // A click on the notification opens the to-do tab, and the reminder counts as seen.
    void aClickOpensTheTodoTab()
    {
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QTRY_COMPARE(server().onScreen.size(), 1);
        server().press(server().onScreen.first(), "default");
        QTRY_COMPARE(desk.todoOpened, 1);
        QCOMPARE(desk.unseen, QStringList());
        QVERIFY(!m_store.items.first().completed);
    }

    // Completed in the tab, or by another program (seen when the store says it changed,
    // or within a minute when it does not), the reminder's notification goes away.
    void aCompletionElsewhereClosesTheNotification_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("in the tab") << "tab";
        QTest::newRow("store tells") << "changed";
        QTest::newRow("store silent") << "minute";
    }
    void aCompletionElsewhereClosesTheNotification()
    {
        QFETCH(QString, where);
        Desk desk(m_settings, m_store);
        const Reminder reminder = addDue(m_store, "牛乳を買う");
        desk.alerts.announce(reminder);
        desk.alerts.announce(addDue(m_store, "電話する"));
        QTRY_COMPARE(server().onScreen.size(), 2);
        const uint id = server().notified.first().id;
        if (where == "tab") {
            desk.alerts.completed(reminder.identifier);
        } else {
            m_store.items.first().completed = morning;
            if (where == "changed")
                emit m_store.changed();
            else
                desk.time.advance(ReminderAlerts::recheckInterval);
        }
        QTRY_COMPARE(server().closeCalls, QList<uint>{id});
        QCOMPARE(desk.unseen, QStringList{"電話する"});
        QCOMPARE(server().onScreen.size(), 1);
    }

    // Once nothing is pending, the store is left alone.
    void nothingPendingReadsNothing()
    {
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        desk.alerts.completed(m_store.items.first().identifier);
        const int fetches = m_store.fetches;
        desk.time.advance(10min);
        QCOMPARE(m_store.fetches, fetches);
    }

    // The request for attention ends when the to-do list shows or the user dismisses the
    // notification, not when it expires; with notifications turned off it is all there is.
    void attentionLastsUntilSeen_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("stillUnseen");
        QTest::newRow("to-do list shown") << "todo" << false;
        QTest::newRow("dismissed") << "dismissed" << false;
        QTest::newRow("expired") << "expired" << true;
    }
    void attentionLastsUntilSeen()
    {
        QFETCH(QString, what);
        QFETCH(bool, stillUnseen);
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QTRY_COMPARE(server().onScreen.size(), 1);
        const uint id = server().onScreen.first();
        if (what == "todo") {
            desk.alerts.todoSeen();
        } else {
            server().onScreen.clear();
            emit server().NotificationClosed(id, what == "dismissed" ? 2 : 1);
        }
        QTRY_COMPARE(desk.unseen.isEmpty(), !stillUnseen);
    }

    void turnedOffNoNotificationShows()
    {
        m_settings.setValue(reminderNotificationsKey, false);
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QCOMPARE(desk.unseen, QStringList{"牛乳を買う"});
        QCoreApplication::processEvents();
        QCOMPARE(server().capabilityCalls, 0);
        QCOMPARE(server().notified.size(), 0);
    }

    // Without a notification service the rest goes on as before.
    void withoutANotificationServer()
    {
        m_server.reset();
        Desk desk(m_settings, m_store);
        desk.alerts.announce(addDue(m_store, "牛乳を買う"));
        QCOMPARE(desk.unseen, QStringList{"牛乳を買う"});
        QCOMPARE(desk.sound.requested, QStringList{"message-new-instant"});
        desk.alerts.todoSeen();
        QCOMPARE(desk.unseen, QStringList());
    }

    // A title from another program's file as one bounded line of text.
    void titlesAreOneBoundedLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "牛乳を買う"
                               << "牛乳を買う";
        QTest::newRow("line breaks and controls")
            << QString("請求書\r\nを\u0007払う\u2028今日") << "請求書 を 払う 今日";
        QTest::newRow("long") << QString(300, 'a') << QString(199, 'a') + QChar(u'…');
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("long, a pair at the cut") << QString(198, 'a') + emoji + "b" << QString(198, 'a') + QChar(u'…');
    }
    void titlesAreOneBoundedLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(ReminderAlerts::shownTitle(title), shown);
    }
};

QTEST_GUILESS_MAIN(TestReminderAlerts)
#include "test_reminder_alerts.moc"
