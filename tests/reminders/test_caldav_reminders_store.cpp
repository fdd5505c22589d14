// The CalDAV store against a real server (Radicale, started by the test), with another
// client of the same server writing items the way phones and other programs do.

#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/server_discovery.h"
#include "tests/support/http_testing.h"
#include "tests/support/manual_time.h"
#include "tests/support/radicale_server.h"
#include "tests/support/reminders_testing.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zaz;
using namespace zaz::testing;

namespace {

// Fixed clock reading of 12:00 UTC on 1 May 2024. Completing at this time is expected to write
// COMPLETED:20240501T120000Z, and an item due at 11:55 falls inside the hour-long window that ends
// here.
const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Builds a whole iCalendar VTODO the way another client would write it, with CRLF line ends.
// `extra` goes in verbatim just before END:VTODO, so each of its lines must already end in CRLF.
QByteArray todo(const QByteArray &uid, const QByteArray &summary, const QByteArray &extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Another Client//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
        "\r\nDTSTAMP:20240401T080000Z\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

} // namespace

// One Radicale server serves the whole run. Each test function gets a fresh collection from
// init(), so items written by earlier tests never show up in later ones.
class TestCalDavRemindersStore : public QObject {
    Q_OBJECT

    RadicaleServer m_server;
    // Both the store and discovery read this clock. Polling by the watch happens only when a test
    // calls advance(), not as real time passes.
    ManualTime m_time{now};
    // The collection for the current test function, replaced by init() before each one.
    QUrl m_calendar;
    // Counter that gives each test its own collection path (tasks1, tasks2, …), even though all of
    // them share the display name 買い物.
    int m_calendars = 0;

    // A store for the current collection. It logs in with the server's user and the given
    // password, and its account address is the server root, not the collection.
    std::unique_ptr<CalDavRemindersStore> makeStore(const QString &password = RadicaleServer::password)
    {
        CalDavAccount account{m_server.address().toString(), RadicaleServer::userName, m_calendar};
        return std::make_unique<CalDavRemindersStore>(account, password, m_time);
    }
    // Another client's item, written with plain HTTP.
    HttpAnswer put(const QString &name, const QByteArray &text, const QByteArray &ifMatch = {})
    {
        // Every PUT is sent as text/calendar. If-Match is added only when an etag is given, so by
        // HTTP rules the write then replaces just that version. Without it the item is created or
        // overwritten unconditionally.
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "text/calendar"}};
        if (!ifMatch.isEmpty())
            headers.append({"If-Match", ifMatch});
        // The answer's status (201 when created) and etag are what the tests check.
        return httpRequest(
            "PUT", m_calendar.resolved(QUrl(name)), text, headers, RadicaleServer::userName, RadicaleServer::password);
    }
    // Reads an item straight from the server, relative to the collection URL, so tests see exactly
    // what the store wrote. A reminder's storageKey resolves the same way.
    HttpAnswer get(const QString &path)
    {
        return httpRequest(
            "GET", m_calendar.resolved(QUrl(path)), {}, {}, RadicaleServer::userName, RadicaleServer::password);
    }
    // Runs discovery to its end by spinning the event loop for up to 20 s. It aborts the run with
    // qFatal, since a helper that returns a value cannot use QVERIFY.
    CalDavDiscoveryResult discover(const QString &address, const QString &password = RadicaleServer::password)
    {
        CalDavServerDiscovery discovery(m_time);
        std::optional<CalDavDiscoveryResult> result;
        discovery.start(address, RadicaleServer::userName, password, [&](CalDavDiscoveryResult r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            qFatal("discovery never answered");
        return *result;
    }
    // Fetches incomplete reminders and insists on exactly one. Any other count aborts the run.
    Reminder only(RemindersStore &store)
    {
        const QList<Reminder> reminders = fetchIncomplete(store).reminders;
        if (reminders.size() != 1)
            qFatal("expected one reminder");
        return reminders.first();
    }

private slots:
    // The server is started once for all test functions.
    void initTestCase() { QVERIFY(m_server.start()); }

    void init()
    {
        // For example, the third test function gets the path "tasks3", still shown as 買い物.
        m_calendar = m_server.makeCalendar(u"tasks%1"_s.arg(++m_calendars), u"買い物"_s);
        QVERIFY(m_calendar.isValid());
    }

    void discoveryFindsTheTodoCalendars_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("findsTodos");
        QTest::newRow("bare host") << u"http://127.0.0.1:%1"_s << true;
        QTest::newRow("host and path") << u"http://127.0.0.1:%1/ruvove/"_s << true;
        QTest::newRow("calendar of events") << u"http://127.0.0.1:%1/ruvove/events/"_s << false;
    }

    void discoveryFindsTheTodoCalendars()
    {
        QFETCH(QString, typed);
        QFETCH(bool, findsTodos);
        // An events-only collection with the display name 予定. No row may ever list it.
        m_server.makeCalendar(u"events"_s, u"予定"_s, "VEVENT");
        const CalDavDiscoveryResult result = discover(typed.arg(m_server.address().port()));
        // The result is either the list of collections or a CalDavFailure.
        QVERIFY(std::holds_alternative<QList<CalDavCollection>>(result));
        QStringList names;
        for (const CalDavCollection &collection : std::get<QList<CalDavCollection>>(result))
            names.append(collection.displayName);
        QCOMPARE(names.contains(u"買い物"_s), findsTodos);
        QVERIFY(!names.contains(u"予定"_s));
    }

    // Discovery pointed at a collection's own URL gives back just that collection, with its URL
    // unchanged.
    void discoveryOfTheCollectionItself()
    {
        const CalDavDiscoveryResult result = discover(m_calendar.toString());
        QVERIFY(std::holds_alternative<QList<CalDavCollection>>(result));
        const QList<CalDavCollection> found = std::get<QList<CalDavCollection>>(result);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].url, m_calendar);
        QCOMPARE(found[0].displayName, u"買い物"_s);
    }

    void wrongPasswordIsRefused()
    {
        const CalDavDiscoveryResult result = discover(m_server.address().toString(), u"wrong"_s);
        QVERIFY(std::holds_alternative<CalDavFailure>(result));
        QCOMPARE(std::get<CalDavFailure>(result).kind, CalDavFailureKind::Unauthorized);

        const auto store = makeStore(u"wrong"_s);
        QSignalSpy accessChanged(store.get(), &RemindersStore::accessChanged);
        // Before any request, access is undetermined. The refused login is expected to move it to
        // Refused, with exactly one accessChanged signal.
        QCOMPARE(store->access(), RemindersAccess::NotDetermined);
        QVERIFY(!requestAccess(*store));
        QCOMPARE(store->access(), RemindersAccess::Refused);
        QCOMPARE(accessChanged.size(), 1);
        QVERIFY(!store->unavailableReason().isEmpty());
        // The reason shown to the user must not repeat the password that was typed.
        QVERIFY(!store->unavailableReason().contains(u"wrong"_s));
        QCOMPARE(fetchIncomplete(*store).failure.isEmpty(), false);
    }

    void grantedByTheFirstRequestTheServerAccepts()
    {
        const auto store = makeStore();
        // The name comes from the server's host. No prompt is shown: access is granted by the
        // first request the server accepts.
        QCOMPARE(store->displayName(), u"『127.0.0.1』のリマインダー"_s);
        QVERIFY(!store->asksForAccess());
        QVERIFY(requestAccess(*store));
        QCOMPARE(store->access(), RemindersAccess::Granted);
        // The default list is the collection itself, titled by its display name.
        const std::optional<ReminderList> list = defaultList(*store);
        QVERIFY(list);
        QCOMPARE(list->title, u"買い物"_s);
    }

    void completingKeepsAnotherClientsProperties()
    {
        // A property with a parameter, a description and an alarm written by another client. All
        // of them must survive the store rewriting the item on completion.
        const QByteArray other = todo("other-1", "電池を買う",
            "X-OTHER-CLIENT;X-PARAM=1:keep me\r\nDESCRIPTION:単三を四本\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
            "DESCRIPTION:電池\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");
        QCOMPARE(put(u"other-1.ics"_s, other).status, 201);
        const auto store = makeStore();
        requestAccess(*store);
        Reminder reminder = only(*store);
        QCOMPARE(reminder.title, u"電池を買う"_s);

        // Completing at `now` should store STATUS:COMPLETED and COMPLETED:20240501T120000Z.
        reminder.markCompleted(now);
        const WriteResult result = saveReporting(*store, reminder);
        QCOMPARE(result.failure, std::nullopt);
        QVERIFY(fetchIncomplete(*store).reminders.isEmpty());
        const QByteArray stored = get(u"other-1.ics"_s).body;
        for (const QByteArray line : {"X-OTHER-CLIENT;X-PARAM=1:keep me", "DESCRIPTION:単三を四本", "TRIGGER:-PT15M",
                 "STATUS:COMPLETED", "COMPLETED:20240501T120000Z"})
            QVERIFY2(stored.contains(line), line.constData());
    }

    void addedRemindersReachTheServer()
    {
        const auto store = makeStore();
        requestAccess(*store);
        Reminder reminder = RemindersStore::createReminder(*defaultList(*store), u"牛乳"_s);
        // Due at 13:00 UTC, one hour after `now`. The fetch must return that same time and
        // identifier.
        reminder.due = now.addSecs(3600);
        QCOMPARE(save(*store, reminder), std::nullopt);
        const Reminder fetched = only(*store);
        QCOMPARE(fetched.identifier, reminder.identifier);
        QCOMPARE(fetched.due, reminder.due);
        QVERIFY(get(fetched.storageKey).body.contains("SUMMARY:牛乳"));
    }

    void completingARepeatingItemLeavesItsNextOccurrence()
    {
        // Due 09:00 on 1 May, repeating daily for three occurrences in all.
        QCOMPARE(
            put(u"daily.ics"_s, todo("daily", "水やり", "DUE:20240501T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n")).status,
            201);
        const auto store = makeStore();
        requestAccess(*store);
        Reminder reminder = only(*store);
        // Completing the first occurrence is expected to leave a new item with its own identifier,
        // due 2 May at 09:00. The original item loses its RRULE.
        reminder.markCompleted(now);
        QCOMPARE(save(*store, reminder), std::nullopt);
        const Reminder next = only(*store);
        QCOMPARE(next.title, u"水やり"_s);
        QVERIFY(next.identifier != u"daily"_s);
        QCOMPARE(next.due, QDateTime(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC));
        QVERIFY(!get(u"daily.ics"_s).body.contains("RRULE"));
    }

    void anotherClientsChangeIsSeenAtTheNextFetch()
    {
        const auto store = makeStore();
        requestAccess(*store);
        QVERIFY(fetchIncomplete(*store).reminders.isEmpty());

        // Unchanged: one small request.
        quint64 before = store->requestsSent();
        QVERIFY(fetchIncomplete(*store).reminders.isEmpty());
        // A fetch when nothing has changed must cost exactly one request.
        QCOMPARE(store->requestsSent() - before, 1u);

        const HttpAnswer added = put(u"new.ics"_s, todo("new", "from the phone"));
        QCOMPARE(added.status, 201);
        QCOMPARE(only(*store).title, u"from the phone"_s);

        // The edit carries the etag from the first PUT, so it replaces that version and gets a
        // new, non-empty etag.
        QVERIFY(!put(u"new.ics"_s, todo("new", "edited on the phone"), added.etag).etag.isEmpty());
        QCOMPARE(only(*store).title, u"edited on the phone"_s);

        QCOMPARE(httpRequest("DELETE", m_calendar.resolved(QUrl(u"new.ics"_s)), {}, {}, RadicaleServer::userName,
                     RadicaleServer::password)
                     .status,
            200);
        before = store->requestsSent();
        // Even after the item is deleted by the other client, the fetch takes a single request.
        QVERIFY(fetchIncomplete(*store).reminders.isEmpty());
        QCOMPARE(store->requestsSent() - before, 1u);
    }

    void theWatchTellsOfChangesOnly()
    {
        const auto store = makeStore();
        requestAccess(*store);
        fetchIncomplete(*store);
        QSignalSpy changed(store.get(), &RemindersStore::changed);
        // Polling is driven by m_time. Each advance of 60 s is expected to bring exactly one
        // request.
        store->watchForChanges(true);
        const quint64 before = store->requestsSent();
        m_time.advance(60s);
        QTRY_COMPARE(store->requestsSent(), before + 1);
        // Gives the event loop time to deliver any stray changed signal before checking that none
        // came.
        QTest::qWait(100);
        QCOMPARE(changed.size(), 0);

        QCOMPARE(put(u"watched.ics"_s, todo("watched", "seen by the watch")).status, 201);
        // After another client adds an item, the next poll reports one change.
        m_time.advance(60s);
        QTRY_COMPARE(changed.size(), 1);
        store->watchForChanges(false);
        // Once the watch is off, a further minute must bring no more signals.
        m_time.advance(60s);
        QTest::qWait(100);
        QCOMPARE(changed.size(), 1);
    }

    void aStoppedServerKeepsTheLastListShownAndRefusesAdds()
    {
        // Due 11:55 UTC, five minutes before `now`.
        QCOMPARE(put(u"kept.ics"_s, todo("kept", "still shown", "DUE:20240501T115500Z\r\n")).status, 201);
        const auto store = makeStore();
        requestAccess(*store);
        QCOMPARE(only(*store).title, u"still shown"_s);

        // With the server down, the fetch reports a failure but returns the last list marked
        // stale. Access stays Granted, because an unreachable server is not a refusal.
        m_server.stop();
        const ReminderFetch offline = fetchIncomplete(*store);
        QVERIFY(!offline.failure.isEmpty());
        QVERIFY(offline.stale);
        QCOMPARE(titles(offline.reminders), QStringList{u"still shown"_s});
        QCOMPARE(store->lastFailure()->kind, CalDavFailureKind::Unreachable);
        QCOMPARE(store->access(), RemindersAccess::Granted);
        // Nothing is announced from a list that is not current.
        QVERIFY(fetchIncomplete(*store, DueWindow{now.addSecs(-3600), now}).reminders.isEmpty());
        const Reminder added = RemindersStore::createReminder(*defaultList(*store), u"while offline"_s);
        // save() returns a failure while offline, and the reminder is not kept for later. After
        // the restart, only the earlier item is listed.
        QVERIFY(save(*store, added).has_value());

        QVERIFY(m_server.start());
        const ReminderFetch online = fetchIncomplete(*store);
        QVERIFY(online.failure.isEmpty());
        QVERIFY(!online.stale);
        QCOMPARE(titles(online.reminders), QStringList{u"still shown"_s});
        QVERIFY(!store->lastFailure());
    }
};

QTEST_GUILESS_MAIN(TestCalDavRemindersStore)
#include "test_caldav_reminders_store.moc"
