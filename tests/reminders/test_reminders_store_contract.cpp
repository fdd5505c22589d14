// What every reminders store promises its callers, checked on the vdir store, on the CalDAV
// store with a Radicale and a Xandikos server and on the fake that other suites use in its
// place, so that the fake cannot drift from them.

#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "tests/support/radicale_server.h"
#include "tests/support/reminders_testing.h"
#include "tests/support/xandikos_server.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;
using namespace zaz::testing;

namespace {

// One store under test, with the means to act out what differs between them.
class Subject {
public:
    // Virtual so that the suite's std::unique_ptr<Subject> destroys the whole derived subject, and
    // with it the store and what that store was built on.
    virtual ~Subject() = default;
    // Tests call this anew each time rather than keep the reference, because the CalDAV subject
    // replaces its store on every userWillSay.
    virtual RemindersStore &store() = 0;
    // What the user answers to the next access question.
    virtual void userWillSay(bool yes) = 0;
    // Whether the user can say no: a server without accounts lets anybody in.
    virtual bool canRefuse() const { return true; }
    // A reminder whose save fails.
    virtual Reminder unsavable() = 0;
};

// Acts out the user and a failing save through fields of the fake itself; it keeps the default
// canRefuse of true.
class FakeSubject : public Subject {
public:
    RemindersStore &store() override { return m_store; }
    void userWillSay(bool yes) override { m_store.userSaysYes = yes; }
    Reminder unsavable() override
    {
        // No list is broken here: the failure rests on the fake's counter, set from how many items
        // it holds when the reminder is made, while the reminder returned is an ordinary one in
        // the default list.
        m_store.writesUntilFailure = int(m_store.held.size());
        return RemindersStore::createReminder(*m_store.defaultList, u"unsavable"_s);
    }

private:
    FakeRemindersStore m_store;
};

// The vdir store in a temporary folder, with settings held in memory and the access question
// answered at once.
class VdirSubject : public Subject {
public:
    // The lambda reads m_userSaysYes when the question is asked, not when the store is built, so
    // userWillSay takes effect for the next request.
    VdirSubject()
        : m_store(m_scratch.filePath(u"vdir"_s), u"テスト"_s, m_settings,
              [this](const QString &, auto answer) { answer(m_userSaysYes); })
    {
    }
    RemindersStore &store() override { return m_store; }
    void userWillSay(bool yes) override { m_userSaysYes = yes; }
    Reminder unsavable() override
    {
        // A list identifier that no folder has, so saving into it fails while the store stays
        // usable for the saves around it.
        return RemindersStore::createReminder(ReminderList{u"no-such-list"_s, {}, {}}, u"unsavable"_s);
    }

private:
    // Declared, with m_settings and m_userSaysYes, before m_store: members are built in
    // declaration order and the store's constructor uses the folder path and the settings.
    QTemporaryDir m_scratch;
    MemorySettings m_settings;
    bool m_userSaysYes = true;
    VdirRemindersStore m_store;
};

// The instant the CalDAV stores' clock is set to and from which add sets due times, so due windows
// in the tests are fixed.
const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// A fresh calendar on one server of each make for the whole suite. The user's answer is
// the password the account holds: a wrong one is the server's no.
template <typename Server> class CalDavSubject : public Subject {
public:
    CalDavSubject()
    {
        // A function-local static is built once per template instantiation, so each server make is
        // one server for the whole run, started by the first subject; the run stops at once if it
        // cannot start.
        static Server server;
        static int calendars = 0;
        if (calendars == 0 && !server.start())
            qFatal("the CalDAV server did not start");
        m_address = server.address().toString();
        // Each subject gets its own calendar, contract1, contract2 and so on, so the items one
        // test function leaves behind are not fetched by the next.
        m_calendar = server.makeCalendar(u"contract%1"_s.arg(++calendars));
        // A server that lets any password in cannot act out a refusal;
        // accessFollowsTheUsersAnswers skips in that case.
        m_canRefuse = server.checksPasswords();
        userWillSay(true);
    }
    RemindersStore &store() override { return *m_store; }
    // Builds a new store each time: the right password stands for yes and "wrong" for no, and any
    // access already granted stays with the store being replaced.
    void userWillSay(bool yes) override
    {
        m_store = std::make_unique<CalDavRemindersStore>(
            CalDavAccount{m_address, Server::userName, m_calendar}, yes ? Server::password : u"wrong"_s, m_time);
    }
    bool canRefuse() const override { return m_canRefuse; }
    Reminder unsavable() override
    {
        // As for the vdir subject: a list identifier no calendar has.
        return RemindersStore::createReminder(ReminderList{u"no-such-list"_s, {}, {}}, u"unsavable"_s);
    }

private:
    // Handed to every store this subject builds; nothing in the suite moves it from now.
    ManualTime m_time{now};
    QString m_address;
    QUrl m_calendar;
    bool m_canRefuse = true;
    std::unique_ptr<CalDavRemindersStore> m_store;
};

// Any kind but the three named ones, which in the data table is only "vdir", gets the vdir
// subject.
std::unique_ptr<Subject> makeSubject(const QString &kind)
{
    if (kind == u"fake"_s)
        return std::make_unique<FakeSubject>();
    if (kind == u"radicale"_s)
        return std::make_unique<CalDavSubject<RadicaleServer>>();
    if (kind == u"xandikos"_s)
        return std::make_unique<CalDavSubject<XandikosServer>>();
    return std::make_unique<VdirSubject>();
}

} // namespace

// Every test function runs once per row of initTestCase_data, with a subject made in init and
// destroyed in cleanup, so no test sees items or answers left by another.
class TestRemindersStoreContract : public QObject {
    Q_OBJECT

    std::unique_ptr<Subject> m_subject;

    RemindersStore &store() { return m_subject->store(); }

    // Saves a new reminder in the default list; its due time is `minutesFromNow` away.
    Reminder add(const QString &title, std::optional<int> minutesFromNow = std::nullopt)
    {
        // Needs access already granted, since defaultList is dereferenced unchecked. With
        // minutesFromNow -5 the due is now less 300 s, 11:55 UTC; without it the reminder has no
        // due time.
        Reminder reminder = RemindersStore::createReminder(*defaultList(store()), title);
        if (minutesFromNow)
            reminder.due = now.addSecs(*minutesFromNow * 60);
        save(store(), reminder);
        return reminder;
    }

private slots:
    // Global data: QFETCH_GLOBAL in init picks the row, so each test function is run and reported
    // four times, once per kind.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fake") << u"fake"_s;
        QTest::newRow("vdir") << u"vdir"_s;
        QTest::newRow("caldav on radicale") << u"radicale"_s;
        QTest::newRow("caldav on xandikos") << u"xandikos"_s;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, kind);
        m_subject = makeSubject(kind);
    }

    void cleanup() { m_subject.reset(); }

    void accessFollowsTheUsersAnswers()
    {
        if (!m_subject->canRefuse())
            QSKIP("a server without accounts lets anybody in");
        // A store just built has not asked yet, whatever kind it is.
        QCOMPARE(store().access(), RemindersAccess::NotDetermined);
        m_subject->userWillSay(false);
        QVERIFY(!requestAccess(store()));
        QCOMPARE(store().access(), RemindersAccess::Refused);
        // After a refusal neither a default list nor any reminder comes back.
        QCOMPARE(defaultList(store()), std::nullopt);
        QVERIFY(fetchIncomplete(store()).reminders.isEmpty());

        // For the CalDAV subject this is a new store; the others keep the store that was refused
        // and must grant on a second request.
        m_subject->userWillSay(true);
        QVERIFY(requestAccess(store()));
        QCOMPARE(store().access(), RemindersAccess::Granted);
        QVERIFY(defaultList(store()).has_value());
    }

    void fetchesOpenRemindersDueInTheWindow()
    {
        requestAccess(store());
        add(u"undated"_s);
        add(u"seven hours ago"_s, -7 * 60);
        add(u"six hours ago"_s, -6 * 60);
        add(u"five minutes ago"_s, -5);
        add(u"now"_s, 0);
        add(u"in a minute"_s, 1);
        // At 11:59 this one would fall in the window, so only its completion keeps it out of both
        // fetches.
        Reminder done = add(u"done"_s, -1);
        done.markCompleted(now);
        save(store(), done);

        // Sorted because the contract fixes which reminders come back, not their order.
        QStringList all = titles(fetchIncomplete(store()).reminders);
        all.sort();
        QCOMPARE(all,
            (QStringList{u"five minutes ago"_s, u"in a minute"_s, u"now"_s, u"seven hours ago"_s, u"six hours ago"_s,
                u"undated"_s}));
        // The window runs from 06:00 to 12:00 UTC and includes both ends: six hours ago and now
        // are in it, seven hours ago and in a minute are not, and the undated one has no due time
        // to fall in it.
        QStringList due = titles(fetchIncomplete(store(), DueWindow{now.addSecs(-6 * 3600), now}).reminders);
        due.sort();
        QCOMPARE(due, (QStringList{u"five minutes ago"_s, u"now"_s, u"six hours ago"_s}));
    }

    void fetchedRemindersCarryWhatWasSaved()
    {
        requestAccess(store());
        const Reminder saved = add(u"牛乳"_s, 30);
        const QList<Reminder> fetched = fetchIncomplete(store()).reminders;
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched[0].identifier, saved.identifier);
        QCOMPARE(fetched[0].title, saved.title);
        QCOMPARE(fetched[0].due, saved.due);
        QCOMPARE(fetched[0].list, defaultList(store())->identifier);
        // The storage key is the store's own, so it is only checked to be set.
        QVERIFY(!fetched[0].storageKey.isEmpty());
    }

    void heldSavesWaitForTheCommit()
    {
        requestAccess(store());
        const ReminderList list = *defaultList(store());
        store().saveWithoutCommit(RemindersStore::createReminder(list, u"A"_s));
        store().saveWithoutCommit(RemindersStore::createReminder(list, u"C"_s));
        // Held saves are invisible to a fetch until the commit; a commit that succeeds returns no
        // message.
        QVERIFY(fetchIncomplete(store()).reminders.isEmpty());
        QCOMPARE(commit(store()), std::nullopt);
        QCOMPARE(fetchIncomplete(store()).reminders.size(), 2);
    }

    void failedCommitKeepsNothingItCreated()
    {
        requestAccess(store());
        add(u"before"_s);
        const ReminderList list = *defaultList(store());
        store().saveWithoutCommit(RemindersStore::createReminder(list, u"A"_s));
        store().saveWithoutCommit(m_subject->unsavable());
        store().saveWithoutCommit(RemindersStore::createReminder(list, u"C"_s));
        // The commit fails on the middle item; neither A, written before the failure, nor C may
        // stay, while the item saved beforehand remains.
        QVERIFY(commit(store()).has_value());
        QCOMPARE(titles(fetchIncomplete(store()).reminders), QStringList{u"before"_s});
        // Nothing is held after a failed commit, so the next one has nothing to do and succeeds.
        QCOMPARE(commit(store()), std::nullopt);
        QCOMPARE(titles(fetchIncomplete(store()).reminders), QStringList{u"before"_s});
    }

    // A completion that reports what it changed can be taken back: the item is open again
    // as it was.
    void completionsCanBeTakenBack()
    {
        requestAccess(store());
        const Reminder saved = add(u"牛乳"_s, 30);
        Reminder reminder = fetchIncomplete(store()).reminders.first();
        reminder.markCompleted(now);
        const WriteResult completed = saveReporting(store(), reminder);
        QCOMPARE(completed.failure, std::nullopt);
        QVERIFY(fetchIncomplete(store()).reminders.isEmpty());
        // A store that keeps no earlier versions reports no revisions; it must then refuse a
        // restore made up from the reminder instead of answering success.
        if (completed.revisions.isEmpty()) {
            QVERIFY(restore(store(), ItemRevision{reminder, {}, {}}).failure.has_value());
            QSKIP("this store keeps no earlier versions");
        }
        QCOMPARE(completed.revisions.size(), 1);
        QCOMPARE(restore(store(), completed.revisions.first()).failure, std::nullopt);
        const QList<Reminder> fetched = fetchIncomplete(store()).reminders;
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched[0].identifier, saved.identifier);
        QCOMPARE(fetched[0].title, saved.title);
        QCOMPARE(fetched[0].due, saved.due);
        // Restored means open again, with no completion time, under the same identifier.
        QCOMPARE(fetched[0].completed, std::nullopt);
    }

    void answersArriveLaterAndOnlyToLiveReceivers()
    {
        requestAccess(store());
        auto receiver = std::make_unique<QObject>();
        int answers = 0;
        store().fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) { ++answers; });
        store().fetchDefaultList(receiver.get(), [&](std::optional<ReminderList>) { ++answers; });
        store().requestAccess(receiver.get(), [&](bool) { ++answers; });
        store().commit(receiver.get(), [&](const WriteResult &) { ++answers; });
        // None of the four answers may arrive while the calls are running; QTRY_COMPARE then spins
        // the event loop until all four have.
        QCOMPARE(answers, 0);
        QTRY_COMPARE(answers, 4);

        store().fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) { ++answers; });
        store().commit(receiver.get(), [&](const WriteResult &) { ++answers; });
        // Dropping the receiver must drop the two answers still owed to it; the waiting fetch
        // after it is answered only once everything asked before has been, so by then they would
        // have been counted.
        receiver.reset();
        fetchIncomplete(store());
        QCOMPARE(answers, 4);
    }
};

QTEST_GUILESS_MAIN(TestRemindersStoreContract)
#include "test_reminders_store_contract.moc"
