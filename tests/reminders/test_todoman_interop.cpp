// The vdir store against todoman, a to-do program we did not write, pointed at the same
// folder: each must see and keep what the other wrote.

#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/memory_settings.h"
#include "tests/support/reminders_testing.h"
#include "tests/support/todoman.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace zaz;
using namespace zaz::testing;

class TestTodomanInterop : public QObject {
    Q_OBJECT

    QString m_program;
    // Held through pointers so init and cleanup can make and drop them for each test function.
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<MemorySettings> m_settings;
    std::unique_ptr<VdirRemindersStore> m_store;
    std::unique_ptr<Todoman> m_todoman;
    ReminderList m_list;

    QString listName() const { return m_list.title; }

    // The first open reminder of that title as the store reads it now; completed items are not
    // among them. When none matches the default Reminder comes back, with an empty identifier a
    // test can check.
    Reminder ours(const QString &title)
    {
        for (const Reminder &reminder : fetchIncomplete(*m_store).reminders) {
            if (reminder.title == title)
                return reminder;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // TZ is set before tzset so the C library's local time follows it; nine hours ahead of
        // UTC, a time read as local where UTC was meant, or the reverse, shows in the checks.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
        m_program = todomanProgram();
        // QSKIP in initTestCase skips every test of the suite when the program is not found.
        if (m_program.isEmpty())
            QSKIP("todoman is not installed (Debian package todoman)");
    }

    // A fresh store, with the list it makes on first use, and todoman on the same folder.
    void init()
    {
        m_scratch = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<MemorySettings>();
        const QString folder = m_scratch->filePath(u"reminders"_s);
        // The access question is answered yes at once, so requestAccess below succeeds without any
        // setup.
        m_store = std::make_unique<VdirRemindersStore>(
            folder, u"テスト"_s, *m_settings, [](const QString &, auto answer) { answer(true); });
        QVERIFY(requestAccess(*m_store));
        // defaultList makes the list folder on first use; a QVERIFY failing in init fails the test
        // before its body runs.
        const std::optional<ReminderList> list = defaultList(*m_store);
        QVERIFY(list);
        m_list = *list;
        m_todoman = std::make_unique<Todoman>(m_program, m_scratch->path(), folder);
    }

    void cleanup()
    {
        m_store.reset();
        m_todoman.reset();
        m_settings.reset();
        m_scratch.reset();
    }

    void addedByTodomanIsReadAndFallsDue()
    {
        const QDateTime due = QDateTime::currentDateTime().addSecs(-5 * 60);
        QVERIFY(m_todoman->run(
            {u"new"_s, u"--list"_s, listName(), u"--due"_s, todomanTime(due), u"水道屋さんに電話, 午後"_s}));
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Undated"_s}));

        const ReminderFetch all = fetchIncomplete(*m_store);
        QVERIFY(all.skipped.isEmpty());
        QStringList found = titles(all.reminders);
        found.sort();
        QCOMPARE(found, (QStringList{u"Undated"_s, u"水道屋さんに電話, 午後"_s}));

        const QDateTime now = QDateTime::currentDateTime();
        const ReminderFetch dueNow = fetchIncomplete(*m_store, DueWindow{now.addSecs(-6 * 3600), now});
        QCOMPARE(titles(dueNow.reminders), QStringList{u"水道屋さんに電話, 午後"_s});
        // todoman keeps minutes only.
        QCOMPARE(dueNow.reminders[0].due->toSecsSinceEpoch(), due.toSecsSinceEpoch() / 60 * 60);
    }

    void addedByUsIsListedByTodoman()
    {
        Reminder reminder = RemindersStore::createReminder(m_list, u"牛乳を買う; 2本"_s);
        reminder.due = QDateTime(QDate(2030, 1, 2), QTime(18, 30), Qt::LocalTime);
        QCOMPARE(save(*m_store, reminder), std::nullopt);

        const QJsonObject listed = m_todoman->find(u"牛乳を買う; 2本"_s);
        QCOMPARE(listed[u"list"_s].toString(), listName());
        QCOMPARE(listed[u"completed"_s].toBool(true), false);
        QCOMPARE(qint64(listed[u"due"_s].toDouble()), reminder.due->toSecsSinceEpoch());
    }

    // A due day without a time is written as a DATE: todoman shows the day alone.
    void dueDayByUsIsADayForTodoman()
    {
        Reminder reminder = RemindersStore::createReminder(m_list, u"Dentist"_s);
        // startOfDay gives local midnight, the same reading the store gives a DATE due on the way
        // back.
        reminder.due = QDate(2030, 1, 2).startOfDay();
        reminder.dueIsDate = true;
        QCOMPARE(save(*m_store, reminder), std::nullopt);

        const std::optional<QByteArray> shown =
            m_todoman->run({u"show"_s, QString::number(m_todoman->find(u"Dentist"_s)[u"id"_s].toInt())});
        QVERIFY(shown);
        // The day must be shown with no midnight time beside it; on failure the whole output is
        // printed.
        QVERIFY2(shown->contains("2030-01-02") && !shown->contains("00:00"), shown->constData());
        const Reminder read = ours(u"Dentist"_s);
        QCOMPARE(read.due, reminder.due);
        QVERIFY(read.dueIsDate);
    }

    // A completion of a repeating item taken back: todoman sees the one item open as
    // before, without the next occurrence the completion had written.
    void completionTakenBackIsOpenForTodoman()
    {
        // Written straight into the list folder, as another program would: due 2030-12-10 01:00
        // UTC, daily, three occurrences.
        QVERIFY(writeAll(m_list.folder + u"/series.ics"_s,
            todoFile("series", "SUMMARY:Water plants\r\nDUE:20301210T010000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n")));
        const QJsonObject before = m_todoman->find(u"Water plants"_s);
        Reminder reminder = ours(u"Water plants"_s);
        reminder.markCompleted(QDateTime::currentDateTimeUtc());
        const WriteResult completed = saveReporting(*m_store, reminder);
        QCOMPARE(completed.failure, std::nullopt);
        QCOMPARE(completed.revisions.size(), 1);
        QCOMPARE(m_todoman->list({u"--status"_s, u"ANY"_s}).size(), 2);

        // Taking the completion back removes the new item and reopens the original with its former
        // due.
        QCOMPARE(restore(*m_store, completed.revisions.first()).failure, std::nullopt);
        const QJsonArray all = m_todoman->list({u"--status"_s, u"ANY"_s});
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0][u"completed"_s].toBool(true), false);
        QCOMPARE(all[0][u"due"_s], before[u"due"_s]);
    }

    void completedByUsIsCompletedForTodoman()
    {
        // An item without a due time, so only the completion fields change.
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Finish me"_s}));
        Reminder reminder = ours(u"Finish me"_s);
        QVERIFY(!reminder.identifier.isEmpty());
        // One minute back, so a completion time written as the moment of saving would not pass the
        // check below.
        const QDateTime completed = QDateTime::currentDateTimeUtc().addSecs(-60);
        reminder.markCompleted(completed);
        QCOMPARE(save(*m_store, reminder), std::nullopt);

        QVERIFY(m_todoman->find(u"Finish me"_s).isEmpty());
        const QJsonObject listed = m_todoman->find(u"Finish me"_s, {u"--status"_s, u"ANY"_s});
        QCOMPARE(listed[u"completed"_s].toBool(), true);
        QCOMPARE(qint64(listed[u"completed_at"_s].toDouble()), completed.toSecsSinceEpoch());
    }

    // todoman edits the item after we read it; completing it keeps those edits.
    void editsByTodomanSurviveOurCompletion()
    {
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Fix the shelf"_s}));
        Reminder reminder = ours(u"Fix the shelf"_s);
        const int id = m_todoman->find(u"Fix the shelf"_s)[u"id"_s].toInt();
        QVERIFY(m_todoman->run({u"edit"_s, QString::number(id), u"--location"_s, u"Room 4"_s, u"--priority"_s,
            u"high"_s, u"--due"_s, u"2030-03-04 10:00"_s}));
        const QJsonObject edited = m_todoman->find(u"Fix the shelf"_s);

        reminder.markCompleted(QDateTime::currentDateTimeUtc());
        QCOMPARE(save(*m_store, reminder), std::nullopt);
        const QJsonObject listed = m_todoman->find(u"Fix the shelf"_s, {u"--status"_s, u"ANY"_s});
        QCOMPARE(listed[u"completed"_s].toBool(), true);
        QCOMPARE(listed[u"location"_s].toString(), u"Room 4"_s);
        QCOMPARE(listed[u"priority"_s], edited[u"priority"_s]);
        QCOMPARE(listed[u"due"_s], edited[u"due"_s]);
        // Completed, it also leaves our open items.
        QVERIFY(fetchIncomplete(*m_store).reminders.isEmpty());
    }

    void completedByTodomanLeavesOurList()
    {
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Done elsewhere"_s}));
        QCOMPARE(titles(fetchIncomplete(*m_store).reminders), QStringList{u"Done elsewhere"_s});
        const int id = m_todoman->find(u"Done elsewhere"_s)[u"id"_s].toInt();
        // Completed outside the store; the next fetch must not show it.
        QVERIFY(m_todoman->run({u"done"_s, QString::number(id)}));
        QVERIFY(fetchIncomplete(*m_store).reminders.isEmpty());
    }

    // A repeating to-do completed here ends only its current occurrence: todoman then lists
    // that one completed at 100 % and the series going on from the next occurrence, and
    // what todoman completes next goes on alike for us.
    void repeatingItemCompletesOneOccurrence()
    {
        // The first occurrence; with COUNT=3 the series runs to 12 December.
        const QDateTime first(QDate(2030, 12, 10), QTime(1, 0), Qt::UTC);
        QVERIFY(writeAll(m_list.folder + u"/series.ics"_s,
            todoFile("series",
                "SUMMARY:Water plants\r\nDUE:20301210T010000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                "PERCENT-COMPLETE:40\r\n")));
        Reminder reminder = ours(u"Water plants"_s);
        QCOMPARE(reminder.due, first);
        reminder.markCompleted(QDateTime::currentDateTimeUtc());
        QCOMPARE(save(*m_store, reminder), std::nullopt);

        const QJsonArray open = m_todoman->list();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0][u"summary"_s].toString(), u"Water plants"_s);
        QCOMPARE(qint64(open[0][u"due"_s].toDouble()), first.addDays(1).toSecsSinceEpoch());
        bool sawCompleted = false;
        for (const QJsonValue &todo : m_todoman->list({u"--status"_s, u"ANY"_s})) {
            if (!todo[u"completed"_s].toBool())
                continue;
            sawCompleted = true;
            // PERCENT-COMPLETE goes from 40 to 100 on the completed occurrence, which keeps the
            // first due.
            QCOMPARE(todo[u"percent"_s].toInt(), 100);
            QCOMPARE(qint64(todo[u"due"_s].toDouble()), first.toSecsSinceEpoch());
        }
        QVERIFY(sawCompleted);
        QCOMPARE(ours(u"Water plants"_s).due, first.addDays(1));

        QVERIFY(m_todoman->run({u"done"_s, QString::number(open[0][u"id"_s].toInt())}));
        QCOMPARE(ours(u"Water plants"_s).due, first.addDays(2));
    }

    // An item todoman deleted after we listed it is gone: completing it writes nothing and
    // is no failure.
    void deletedByTodomanIsGone()
    {
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Delete me"_s}));
        Reminder reminder = ours(u"Delete me"_s);
        const int id = m_todoman->find(u"Delete me"_s)[u"id"_s].toInt();
        QVERIFY(m_todoman->run({u"delete"_s, u"--yes"_s, QString::number(id)}));

        reminder.markCompleted(QDateTime::currentDateTimeUtc());
        const WriteResult result = saveReporting(*m_store, reminder);
        QCOMPARE(result.failure, std::nullopt);
        // A completion aimed at a deleted item succeeds and reports the identifier as gone instead
        // of writing a new file.
        QCOMPARE(result.gone, QStringList{reminder.identifier});
        QVERIFY(m_todoman->list({u"--status"_s, u"ANY"_s}).isEmpty());
        // Only the displayname file, which holds the list's title, is left.
        QCOMPARE(filesIn(m_list.folder), QStringList{u"displayname"_s});
    }

    // While watched, what todoman adds or completes, and a list made meanwhile, is told at
    // once; unwatched, nothing is.
    void changesByTodomanAreToldWhileWatched()
    {
        // The spy records every changed signal from here on, including any caused by the fetch
        // below.
        QSignalSpy changed(m_store.get(), &RemindersStore::changed);
        m_store->watchForChanges(true);
        fetchIncomplete(*m_store); // the watch is in place once earlier requests are answered

        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Added"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 2000);
        changed.clear();
        QVERIFY(m_todoman->run({u"done"_s, QString::number(m_todoman->find(u"Added"_s)[u"id"_s].toInt())}));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 2000);

        // The parent of the list folder is the store's root, so a folder made there is a new list.
        const QString second = QFileInfo(m_list.folder).path() + u"/second"_s;
        QVERIFY(QDir().mkdir(second));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 2000);
        // The fetch lets the store take in the new list, and the spy is cleared after it, so the
        // signal awaited next can only come from the file written into that list.
        fetchIncomplete(*m_store);
        changed.clear();
        QVERIFY(writeAll(second + u"/new.ics"_s, todoFile("new", "SUMMARY:New\r\n")));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 2000);

        m_store->watchForChanges(false);
        changed.clear();
        QVERIFY(m_todoman->run({u"new"_s, u"--list"_s, listName(), u"Unseen"_s}));
        // Nothing may arrive within 200 ms once watching is off.
        QTest::qWait(200);
        QVERIFY(changed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTodomanInterop)
#include "test_todoman_interop.moc"
