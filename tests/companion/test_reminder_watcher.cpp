// The reminder watcher on a real vdir store in a scratch folder, with time moved by hand.

#include "companion/companion_event.h"
#include "companion/reminder_watcher.h"
#include "reminders/fake/fake_reminders_store.h"
#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "tests/support/reminders_testing.h"
#include "tests/support/todoman.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zaz;
using namespace zaz::testing;

namespace {

// Formats a time as an iCalendar UTC date-time ending in Z, after converting it from local time.
QByteArray icalUtc(const QDateTime &when)
{
    return when.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

// Builds one whole DUE property line, ending in CRLF like the other lines that each test joins
// together.
QByteArray dueLine(const QDateTime &due)
{
    return "DUE:" + icalUtc(due) + "\r\n";
}

} // namespace

// Each test gets a fresh scratch folder, store, clock and watcher from init, and cleanup tears
// them down again. m_settings is a plain member, so init empties it instead.
class TestReminderWatcher : public QObject {
    Q_OBJECT

    // Today at 09:30 local time.
    const QDateTime m_start{QDate(2026, 3, 10), QTime(9, 30), Qt::LocalTime};
    // Owns the scratch folder, which cleanup resets last so that the store is gone before its
    // files are removed.
    std::unique_ptr<QTemporaryDir> m_scratch;
    // These are the store's own settings, kept apart from m_settings, which holds the watcher's
    // announced keys.
    std::unique_ptr<MemorySettings> m_storeSettings;
    std::unique_ptr<VdirRemindersStore> m_store;
    // Folder of the store's default list; writeItem puts its files here directly, without going
    // through the store.
    QString m_listFolder;
    // Some tests replace this clock to start at another time, so makeWatcher must run after that
    // for the watcher to use the new one.
    std::unique_ptr<ManualTime> m_time;
    MemorySettings m_settings;
    std::unique_ptr<ReminderWatcher> m_watcher;
    // Every reminder passed to onDue, in the order it was announced.
    QList<Reminder> m_announced;

    // A local time on m_start's day; at(9, 0) is half an hour before m_start.
    QDateTime at(int hour, int minute) const { return QDateTime(m_start.date(), QTime(hour, minute), Qt::LocalTime); }

    // Writes uid.ics into the list folder, so uid a becomes a.ics. A failing QVERIFY here returns
    // only from this helper, not from the calling test.
    void writeItem(const QByteArray &uid, const QByteArray &lines)
    {
        QVERIFY(writeAll(m_listFolder + u"/"_s + QString::fromLatin1(uid) + u".ics"_s, todoFile(uid, lines)));
    }

    // Waits until every answer the store owes has arrived: it answers in order.
    void settle() { fetchIncomplete(*m_store); }

    // Replaces any earlier watcher. The new one uses the current m_time and m_settings, so keys
    // already stored there carry over.
    void makeWatcher(RemindersStore &store)
    {
        m_watcher = std::make_unique<ReminderWatcher>(store, *m_time, m_settings);
        m_watcher->onDue = [this](const Reminder &reminder) { m_announced.append(reminder); };
    }

    // A watcher of `fake`, which holds "Call", due at 09:00.
    void watchOneDueAtNine(FakeRemindersStore &fake)
    {
        // A fake reminder due half an hour before m_start, so the first pass that has access finds
        // it due.
        Reminder due;
        due.identifier = u"x"_s;
        due.title = u"Call"_s;
        due.due = at(9, 0);
        fake.items.append(due);
        makeWatcher(fake);
    }

    // One more minute, so one more pass.
    void nextPass()
    {
        m_time->advance(60s);
        settle();
    }

    QStringList announcedTitles() const { return titles(m_announced); }
    // Stored keys have the form identifier@due seconds since the epoch, as the expected lists
    // below show.
    QStringList storedKeys() const { return m_settings.value(ReminderWatcher::announcedKey).toStringList(); }

private slots:
    void init()
    {
        m_scratch = std::make_unique<QTemporaryDir>();
        m_storeSettings = std::make_unique<MemorySettings>();
        // The last argument answers every access request with true at once, so requestAccess
        // succeeds without a prompt.
        m_store = std::make_unique<VdirRemindersStore>(m_scratch->filePath(u"reminders"_s), u"テスト"_s,
            *m_storeSettings, [](const QString &, auto answer) { answer(true); });
        QVERIFY(requestAccess(*m_store));
        const std::optional<ReminderList> list = defaultList(*m_store);
        QVERIFY(list);
        m_listFolder = list->folder;
        m_time = std::make_unique<ManualTime>(m_start);
        // m_settings outlives each test, so it must be emptied here or announcements would leak
        // into the next test.
        m_settings.values.clear();
        m_announced.clear();
        makeWatcher(*m_store);
    }

    void cleanup()
    {
        // The watcher goes first because it refers to the store, and the store goes before the
        // folder that holds its files.
        m_watcher.reset();
        m_store.reset();
        m_storeSettings.reset();
        m_scratch.reset();
    }

    // Several due at once come out one a minute, earliest first; what is too old, not yet
    // due or completed never does.
    void oneAnnouncementPerPassEarliestFirst()
    {
        // Files are written out of order to show that the order of announcement follows the due
        // time, not the order of writing or the uid.
        writeItem("b", "SUMMARY:Second\r\n" + dueLine(at(9, 5)));
        writeItem("c", "SUMMARY:Third\r\n" + dueLine(at(9, 10)));
        writeItem("a", "SUMMARY:First\r\n" + dueLine(at(9, 0)));
        // Seven hours before m_start, outside the span in which the watcher still announces.
        writeItem("old", "SUMMARY:Seven hours ago\r\n" + dueLine(at(2, 30)));
        writeItem("later", "SUMMARY:Not yet\r\n" + dueLine(at(9, 45)));
        writeItem("done", "SUMMARY:Done\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260310T000000Z\r\n" + dueLine(at(9, 1)));
        writeItem("undated", "SUMMARY:No date\r\n");

        // The first pass runs as soon as start is called, before any time moves.
        m_watcher->start();
        settle();
        // Only one of the three due reminders comes out per pass.
        QCOMPARE(announcedTitles(), QStringList{u"First"_s});
        nextPass();
        nextPass();
        QCOMPARE(announcedTitles(), (QStringList{u"First"_s, u"Second"_s, u"Third"_s}));
        nextPass();
        nextPass();
        QCOMPARE(announcedTitles().size(), 3);
        // Each announced key is stored in announcement order; the old, not yet due, completed and
        // undated items leave none.
        QCOMPARE(storedKeys(),
            (QStringList{u"a@%1"_s.arg(at(9, 0).toSecsSinceEpoch()), u"b@%1"_s.arg(at(9, 5).toSecsSinceEpoch()),
                u"c@%1"_s.arg(at(9, 10).toSecsSinceEpoch())}));
    }

    void laterDueTimeIsAnnouncedAgain()
    {
        writeItem("a", "SUMMARY:Call\r\n" + dueLine(at(9, 0)));
        m_watcher->start();
        settle();
        nextPass();
        QCOMPARE(m_announced.size(), 1);

        // The same uid with a new due time gives a new key, so it counts as a fresh reminder and
        // both keys stay stored.
        writeItem("a", "SUMMARY:Call\r\n" + dueLine(at(9, 20)));
        nextPass();
        QCOMPARE(announcedTitles(), (QStringList{u"Call"_s, u"Call"_s}));
        QCOMPARE(storedKeys().size(), 2);
    }

    // Remembered across launches: a new watcher does not announce again.
    void announcedOnceAcrossRestarts()
    {
        writeItem("a", "SUMMARY:Call\r\n" + dueLine(at(9, 0)));
        m_watcher->start();
        settle();
        // A new watcher over the same m_settings reads the key that the first one stored and stays
        // silent.
        makeWatcher(*m_store);
        m_watcher->start();
        settle();
        nextPass();
        QCOMPARE(announcedTitles(), QStringList{u"Call"_s});
    }

    // The settings' text form gives back a list of one entry as plain text.
    void oneEntryStoredAsTextCounts()
    {
        writeItem("a", "SUMMARY:Call\r\n" + dueLine(at(9, 0)));
        // A single string rather than a list, the form the settings' text form gives back for a
        // list of one entry.
        m_settings.setValue(ReminderWatcher::announcedKey, u"a@%1"_s.arg(at(9, 0).toSecsSinceEpoch()));
        m_watcher->start();
        settle();
        QVERIFY(m_announced.isEmpty());
    }

    void keepsTheNewest200()
    {
        QStringList full;
        // Keys gone-0@0, gone-1@1 and so on fill the list up to the limit before the run.
        for (int i = 0; i < ReminderWatcher::announcedLimit; ++i)
            full.append(u"gone-%1@%1"_s.arg(i));
        m_settings.setValue(ReminderWatcher::announcedKey, full);
        writeItem("a", "SUMMARY:Call\r\n" + dueLine(at(9, 0)));

        m_watcher->start();
        settle();
        const QStringList keys = storedKeys();
        QCOMPARE(keys.size(), ReminderWatcher::announcedLimit);
        // Adding a's key pushed out the oldest, gone-0@0, so the list stays at the limit with the
        // new key last.
        QCOMPARE(keys.first(), u"gone-1@1"_s);
        QCOMPARE(keys.last(), u"a@%1"_s.arg(at(9, 0).toSecsSinceEpoch()));
    }

    // Without access nothing is fetched and nothing is written; access given later counts
    // from the next pass.
    void silentUntilAccessIsGranted()
    {
        FakeRemindersStore fake;
        watchOneDueAtNine(fake);

        m_watcher->start();
        m_time->advance(60s);
        // A short real wait lets any queued fetch run before the test checks that none was made.
        QTest::qWait(10);
        QCOMPARE(fake.fetches, 0);
        QVERIFY(!m_settings.values.contains(ReminderWatcher::announcedKey));

        // Access is granted on the fake directly, without a request, so the watcher only notices
        // it at the next pass, a minute later.
        fake.accessState = RemindersAccess::Granted;
        m_time->advance(60s);
        QTRY_COMPARE(announcedTitles(), QStringList{u"Call"_s});
    }

    // Access granted through a request is used at once, not a minute later.
    void grantedAccessIsUsedAtOnce()
    {
        FakeRemindersStore fake;
        watchOneDueAtNine(fake);
        m_watcher->start();
        // A request that grants access makes the watcher fetch without waiting for the next
        // minute; QTRY_COMPARE polls until it does.
        QVERIFY(requestAccess(fake));
        QTRY_COMPARE(announcedTitles(), QStringList{u"Call"_s});
    }

    // A to-do due on a day comes up at 09:00 that day and stays eligible for six hours.
    void dayDueComesUpAtNine_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("announced");
        // A date-only due becomes 09:00 local on that day. The rows probe each edge: 15:00 is
        // still in and 15:01 is out.
        QTest::newRow("today, before nine") << QTime(8, 59) << 0 << false;
        QTest::newRow("today, at nine") << QTime(9, 0) << 0 << true;
        QTest::newRow("today, six hours after") << QTime(15, 0) << 0 << true;
        QTest::newRow("today, past six hours") << QTime(15, 1) << 0 << false;
        QTest::newRow("yesterday") << QTime(9, 30) << -1 << false;
        // Tomorrow's item is not due, even late on the day before.
        QTest::newRow("tomorrow") << QTime(23, 59) << 1 << false;
    }

    void dayDueComesUpAtNine()
    {
        QFETCH(QTime, now);
        QFETCH(int, daysFromToday);
        QFETCH(bool, announced);
        const QDate day = m_start.date().addDays(daysFromToday);
        // VALUE=DATE gives a due day with no time, written as yyyyMMdd.
        writeItem("d", "SUMMARY:All day\r\nDUE;VALUE=DATE:" + day.toString(u"yyyyMMdd"_s).toLatin1() + "\r\n");
        // The clock is replaced to start at the row's time, so the watcher must be built again
        // afterwards.
        m_time = std::make_unique<ManualTime>(QDateTime(m_start.date(), now, Qt::LocalTime));
        makeWatcher(*m_store);
        m_watcher->start();
        settle();
        QCOMPARE(announcedTitles(), announced ? QStringList{u"All day"_s} : QStringList{});
    }

    // What other programs wrote badly is left as it is and does not stop the rest.
    void badFilesAreLeftAlone()
    {
        // Cut short with no END lines and a due that is not a date; the rest of the folder must
        // still be read.
        const QByteArray malformed = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:not a date\r\n";
        QVERIFY(writeAll(m_listFolder + u"/broken.ics"_s, malformed));
        writeItem("nouid", "SUMMARY:No UID\r\n" + dueLine(at(9, 0)));
        // Removes the UID line from the written file, so that item has no identifier.
        const QByteArray withoutUid = readAll(m_listFolder + u"/nouid.ics"_s).replace("UID:nouid\r\n", "");
        QVERIFY(writeAll(m_listFolder + u"/nouid.ics"_s, withoutUid));
        // twin.ics and a.ics both carry the uid a.
        QVERIFY(writeAll(m_listFolder + u"/twin.ics"_s, todoFile("a", "SUMMARY:Twin\r\n" + dueLine(at(9, 0)))));
        writeItem("a", "SUMMARY:Twin\r\n" + dueLine(at(9, 0)));
        writeItem("b", "SUMMARY:Fine\r\n" + dueLine(at(9, 5)));

        m_watcher->start();
        settle();
        nextPass();
        nextPass();
        QVERIFY(announcedTitles().contains(u"Fine"_s));
        QVERIFY(!announcedTitles().contains(u"No UID"_s));
        // The watcher leaves the unreadable files byte for byte as they were.
        QCOMPARE(readAll(m_listFolder + u"/broken.ics"_s), malformed);
        QCOMPARE(readAll(m_listFolder + u"/nouid.ics"_s), withoutUid);
    }

    // Whatever the title holds, it is said unchanged, and the bubble keeps to two lines
    // with the end of the sentence whole.
    void titlesAsTheBubbleShowsThem_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("message");
        QTest::newRow("no title") << QByteArray() << u"「」の時間だよ。"_s;
        // Escaped \n sequences in the iCalendar text become real line breaks in the title.
        QTest::newRow("line breaks") << "SUMMARY:one\\ntwo\\nthree\\nfour\r\n"_ba
                                     << u"「one\ntwo\nthree\nfour」の時間だよ。"_s;
        QTest::newRow("control characters") << "SUMMARY:a\x01"
                                               "b\x7f"
                                               "c\r\n"_ba
                                            << u"「a\x01"
                                               "b\x7f"
                                               "c」の時間だよ。"_s;
        // A 4000-character title is passed through whole, and the bubble has to fit it within its
        // lines.
        QTest::newRow("long") << "SUMMARY:" + QByteArray(4000, 'x') + "\r\n"
                              << u"「"_s + QString(4000, u'x') + u"」の時間だよ。"_s;
        QTest::newRow("long Japanese") << "SUMMARY:" + u"四半期の報告書と関連資料の最終確認"_s.repeated(4).toUtf8() +
                "\r\n" << u"「"_s + u"四半期の報告書と関連資料の最終確認"_s.repeated(4) + u"」の時間だよ。"_s;
    }

    void titlesAsTheBubbleShowsThem()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, message);
        writeItem("a", summary + dueLine(at(9, 0)));
        m_watcher->start();
        settle();
        QCOMPARE(m_announced.size(), 1);

        // Builds the message the companion would say for this title, then checks that the bubble
        // lays it out within maxLines.
        const CompanionEvent event = CompanionEvent::reminderDue(m_announced.first().title);
        const QString said = event.message();
        QCOMPARE(said, message);
        SpeechBubble bubble;
        // keptEnd is passed so that, as the check below requires, the closing 」の時間だよ。 survives
        // however the title is cut.
        bubble.setText(said, event.keptEnd());
        bubble.resize(bubble.fittedSize());
        QVERIFY(!bubble.lines().isEmpty());
        QVERIFY(bubble.lines().size() <= SpeechBubble::maxLines);
        // However long the title, the sentence still ends as it should.
        QVERIFY2(bubble.lines().last().endsWith(u"」の時間だよ。"_s), qPrintable(bubble.lines().join(u'|')));
    }

    // A to-do that todoman adds, due a few minutes ago, is announced at the next pass.
    void todomanItemIsAnnounced()
    {
        const QString program = todomanProgram();
        if (program.isEmpty())
            QSKIP("todoman is not installed (Debian package todoman)");
        Todoman todoman(program, m_scratch->path(), m_scratch->filePath(u"reminders"_s));
        const QDateTime now = QDateTime::currentDateTime();
        m_time = std::make_unique<ManualTime>(now);
        makeWatcher(*m_store);
        // Due three minutes ago, so the first pass announces it.
        QVERIFY(todoman.run({u"new"_s, u"--list"_s, defaultList(*m_store)->title, u"--due"_s,
            todomanTime(now.addSecs(-3 * 60)), u"ゴミ出し"_s}));

        m_watcher->start();
        settle();
        QCOMPARE(announcedTitles(), QStringList{u"ゴミ出し"_s});
    }
};

QTEST_MAIN(TestReminderWatcher)
#include "test_reminder_watcher.moc"
