/*
 * Exercises the vdir reminder store on a real scratch folder. Each test builds a Fixture, whose
 * store gets a scripted access question and a fixed clock, writes .ics files into list folders,
 * then drives the store through the synchronous testing helpers and checks both the answers and
 * the bytes left on disk. The Fixture's settings outlive any one store, so reopen simulates the
 * next launch. initTestCase pins the zone, so local and UTC readings differ by nine hours.
 */
#include "platform/reminders/vdir/vdir_reminders_store.h"
#include "platform/reminders_store_factory.h"
#include "tests/support/memory_settings.h"
#include "tests/support/reminders_testing.h"

#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zaz;
using namespace zaz::testing;

// Lets QTest data columns hold an optional due time and an optional skip reason, whose empty value
// means "none expected".
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<SkipReason>)

namespace {

// The instant every store clock returns: 21:00 in the pinned local zone, and the 20240501T120000Z
// expected in DTSTAMP and LAST-MODIFIED of written files.
const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// A store in a scratch folder whose user answers the access question as told.
struct Fixture {
    // Owns the scratch folder; every path below lives in it and goes away with the fixture.
    QTemporaryDir scratch;
    // Kept apart from the store so a reopened store sees the access answer and default list stored
    // by the previous one.
    MemorySettings settings;
    QString root = scratch.filePath(u"vdir"_s);
    // The answer the scripted question gives; tests change it between requests.
    bool userSaysYes = true;
    // Folder named by each question, one entry per question, so tests can count how often the user
    // was asked.
    QStringList questions;
    std::unique_ptr<VdirRemindersStore> store;

    // With granted false the store stays without access, for tests of the question itself;
    // otherwise access is requested at once, which also creates root.
    explicit Fixture(bool granted = true)
    {
        reopen();
        if (granted)
            requestAccess(*store);
    }

    // A new store on the same folder and settings, as at the next launch.
    void reopen()
    {
        // Each store takes the current root, so changing root before reopen points the next store
        // elsewhere; the callback records the folder and answers synchronously with userSaysYes.
        store = std::make_unique<VdirRemindersStore>(
            root, u"テスト"_s, settings, [this](const QString &folder, std::function<void(bool)> answer) {
                questions.append(folder);
                answer(userSaysYes);
            });
        // The store always reads now, so written timestamps and due-window bounds are predictable.
        store->setClock([] { return now; });
    }

    // Creates the list folder under root if needed and returns its path; mkpath also succeeds when
    // the folder exists.
    QString list(const QString &name)
    {
        const QString path = root + u'/' + name;
        QDir().mkpath(path);
        return path;
    }

    QString put(const QString &listName, const QString &fileName, const QByteArray &bytes)
    {
        const QString path = list(listName) + u'/' + fileName;
        writeAll(path, bytes);
        return path;
    }

    // A list value for the inbox; calling it also creates the inbox folder.
    ReminderList inbox() { return ReminderList{u"inbox"_s, u"inbox"_s, list(u"inbox"_s)}; }
};

// Keeps the setuid, setgid and sticky bits too (07777), so an unexpected special bit also fails
// the comparisons.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

QStringList filesIn(const QString &folder)
{
    // Includes hidden files so a leftover temporary file would show up; sorted by name for stable
    // comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets or clears the immutable flag, which keeps even root from adding files to a folder.
bool setImmutable(const QString &path, bool on)
{
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first and only the immutable bit is changed; any failure returns false,
    // which lets the unwritable-list test fall back to chmod.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A to-do file as calendar programs write it: CRLF or LF line ends, a time zone before the
// item, a folded line, unknown properties with parameters, an unknown component and an
// alarm whose own properties must not be taken for the item's.
QByteArray richTodo(const QByteArray &statusAndSequence)
{
    // The caller's STATUS and SEQUENCE lines go right after DTSTAMP; the SEQUENCE inside the
    // unknown component is a decoy a rewrite must leave alone, and the DUE at 09:00 in the file's
    // +0300 zone reads as 06:00 UTC.
    return "BEGIN:VCALENDAR\r\n"
           "VERSION:2.0\r\n"
           "PRODID:-//Other Program//EN\r\n"
           "X-WR-CALNAME;X-ODD=\"a;b\":Home\r\n"
           "BEGIN:VTIMEZONE\r\n"
           "TZID:Office Time\r\n"
           "BEGIN:STANDARD\r\n"
           "DTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+0300\r\n"
           "TZOFFSETTO:+0300\r\n"
           "END:STANDARD\r\n"
           "END:VTIMEZONE\r\n"
           "BEGIN:VTODO\r\n"
           "uid:rich-1\r\n"
           "DTSTAMP:20240101T000000Z\r\n" +
        statusAndSequence +
        "SUMMARY;LANGUAGE=ja:牛乳\\, 卵\\; パン\r\n"
        "DESCRIPTION:A long description that other programs fold at seventy-five oct\r\n"
        " ets\\, which a rewrite must keep as it is.\r\n"
        "X-APPLE-SORT-ORDER;X-PARAM=1:42\r\n"
        "DUE;TZID=Office Time:20240501T090000\r\n"
        "BEGIN:X-UNKNOWN-THING\r\n"
        "SEQUENCE:99\r\n"
        "END:X-UNKNOWN-THING\r\n"
        "BEGIN:VALARM\r\n"
        "ACTION:DISPLAY\r\n"
        "DESCRIPTION:Reminder\r\n"
        "TRIGGER:-PT15M\r\n"
        "X-STATUS:keep\r\n"
        "END:VALARM\r\n"
        "END:VTODO\r\n"
        "END:VCALENDAR\r\n";
}

// The argument is a copy, so the caller's CRLF bytes stay unchanged.
QByteArray lf(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

} // namespace

class TestVdirRemindersStore : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; the zone applies to the whole process, and tzset makes the C
    // library reread TZ at once.
    void initTestCase()
    {
        // Nine hours ahead of UTC all year: local and UTC readings cannot agree by chance.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
    }

    void readsDueTimes_data()
    {
        QTest::addColumn<QByteArray>("zones");
        QTest::addColumn<QByteArray>("due");
        QTest::addColumn<std::optional<QDateTime>>("expected");

        const QDate day(2024, 5, 1);
        // A file-defined zone reusing a system zone's name with a fixed +0300 offset: 09:00 there
        // is 06:00 UTC, while the system's Berlin rule in May gives 07:00 UTC, so the two rows
        // tell which definition was used.
        const QByteArray customBerlin = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\n"
                                        "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
                                        "END:STANDARD\r\nEND:VTIMEZONE\r\n";
        QTest::newRow("UTC") << QByteArray() << QByteArray("DUE:20240501T090000Z")
                             << std::optional(QDateTime(day, QTime(9, 0), Qt::UTC));
        // A date-only value becomes midnight in the pinned zone, which is 15:00 UTC on 30 April.
        QTest::newRow("date counts as local midnight") << QByteArray() << QByteArray("DUE;VALUE=DATE:20240501")
                                                       << std::optional(QDateTime(day, QTime(0, 0), Qt::LocalTime));
        QTest::newRow("floating time is local") << QByteArray() << QByteArray("DUE:20240501T090000")
                                                << std::optional(QDateTime(day, QTime(9, 0), Qt::LocalTime));
        QTest::newRow("TZID of the system") << QByteArray() << QByteArray("DUE;TZID=Europe/Berlin:20240501T090000")
                                            << std::optional(QDateTime(day, QTime(7, 0), Qt::UTC));
        QTest::newRow("the file's own zone wins")
            << customBerlin << QByteArray("DUE;TZID=Europe/Berlin:20240501T090000")
            << std::optional(QDateTime(day, QTime(6, 0), Qt::UTC));
        // An unknown zone name neither rejects the file nor means UTC: 09:00 is taken as local
        // time, 00:00 UTC.
        QTest::newRow("unknown TZID reads as local")
            << QByteArray() << QByteArray("DUE;TZID=Nowhere/Special:20240501T090000")
            << std::optional(QDateTime(day, QTime(9, 0), Qt::LocalTime));
        // A line the store does not read, so the item has no DUE and due stays empty.
        QTest::newRow("no due date") << QByteArray() << QByteArray("X-NO-DUE:1") << std::optional<QDateTime>();
    }

    void readsDueTimes()
    {
        QFETCH(QByteArray, zones);
        QFETCH(QByteArray, due);
        QFETCH(std::optional<QDateTime>, expected);

        Fixture fixture;
        QByteArray text = todoFile("due-1", "SUMMARY:Due\r\n" + due + "\r\n");
        // Puts the zone block in front of the item, as calendar programs write it; empty zones
        // leave the text unchanged.
        text.replace("BEGIN:VTODO", zones + "BEGIN:VTODO");
        fixture.put(u"inbox"_s, u"due-1.ics"_s, text);

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(fetch.reminders.size(), 1);
        QCOMPARE(fetch.reminders[0].due.has_value(), expected.has_value());
        // Compared as seconds since the epoch, so a UTC and a local QDateTime naming the same
        // instant count as equal.
        if (expected)
            QCOMPARE(fetch.reminders[0].due->toSecsSinceEpoch(), expected->toSecsSinceEpoch());
    }

    void leavesOutWhatIsNotAnOpenItem_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // The reason it is reported for; none: silently not an item of ours.
        QTest::addColumn<std::optional<SkipReason>>("reason");

        const auto none = std::optional<SkipReason>();
        QTest::newRow("not iCalendar") << u"junk.ics"_s << QByteArray("this is not a calendar")
                                       << std::optional(SkipReason::Malformed);
        QTest::newRow("unparsable DUE") << u"bad-due.ics"_s << todoFile("bad-due", "DUE:2024garbage\r\n")
                                        << std::optional(SkipReason::Malformed);
        QTest::newRow("empty DUE") << u"empty-due.ics"_s << todoFile("empty-due", "DUE:\r\n")
                                   << std::optional(SkipReason::Malformed);
        // Chopping the tail off leaves an unfinished file, which must be reported as malformed
        // rather than read.
        QTest::newRow("cut short") << u"cut.ics"_s << todoFile("cut", "SUMMARY:x\r\n").chopped(30)
                                   << std::optional(SkipReason::Malformed);
        QTest::newRow("two calendars") << u"two-calendars.ics"_s << todoFile("a") + todoFile("b")
                                       << std::optional(SkipReason::Malformed);
        // The explicit length 13 keeps the NUL byte, where a C string literal would end.
        QTest::newRow("NUL inside") << u"nul.ics"_s << todoFile("nul", QByteArray("SUMMARY:a\0b\r\n", 13))
                                    << std::optional(SkipReason::Malformed);
        // An empty identifier gives a UID line with no value, which is removed, leaving an item
        // with no UID at all.
        QTest::newRow("no UID") << u"no-uid.ics"_s << todoFile("").replace("UID:\r\n", "")
                                << std::optional(SkipReason::NoIdentifier);
        QByteArray twoItems = todoFile("first");
        // A second VTODO goes in before the calendar's end, so one file holds two items.
        twoItems.replace("END:VCALENDAR", "BEGIN:VTODO\r\nUID:second\r\nEND:VTODO\r\nEND:VCALENDAR");
        QTest::newRow("two items in one file") << u"two.ics"_s << twoItems << std::optional(SkipReason::Malformed);
        // Finished items are not reported: an empty reason means they simply do not appear.
        QTest::newRow("completed") << u"done.ics"_s << todoFile("done", "STATUS:COMPLETED\r\n") << none;
        QTest::newRow("completion time alone")
            << u"done-at.ics"_s << todoFile("done-at", "COMPLETED:20240101T000000Z\r\n") << none;
        QTest::newRow("cancelled") << u"cancelled.ics"_s << todoFile("cancelled", "STATUS:CANCELLED\r\n") << none;
        QTest::newRow("an event") << u"event.ics"_s
                                  << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\n"
                                                "DTSTAMP:20240101T000000Z\r\nDTSTART:20240101T000000Z\r\n"
                                                "END:VEVENT\r\nEND:VCALENDAR\r\n")
                                  << none;
        // Hidden files and names without .ics are never read, whatever they hold.
        QTest::newRow("hidden file") << u".hidden.ics"_s << todoFile("hidden") << none;
        QTest::newRow("other extension") << u"notes.txt"_s << todoFile("notes") << none;
    }

    // Bad, finished or foreign files never show up beside a sound item, and the bad ones
    // are reported; a completion aimed at any of them writes nothing.
    void leavesOutWhatIsNotAnOpenItem()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<SkipReason>, reason);

        Fixture fixture;
        // A sound item beside the candidate shows that one bad file does not spoil the listing.
        fixture.put(u"inbox"_s, u"good.ics"_s, todoFile("good", "SUMMARY:Good\r\n"));
        const QString path = fixture.put(u"inbox"_s, fileName, bytes);

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{u"Good"_s});
        QCOMPARE(fetch.skipped.size(), reason ? 1 : 0);
        if (reason) {
            QCOMPARE(fetch.skipped[0].path, path);
            QCOMPARE(fetch.skipped[0].reason, *reason);
        }

        // Aimed at the candidate's file name in inbox; the save's answer is not checked, only that
        // the file's bytes stay the same.
        Reminder aimed{u"x"_s, {}, {}, u"inbox"_s, {}, fileName};
        aimed.markCompleted(now);
        save(*fixture.store, aimed);
        QCOMPARE(readAll(path), bytes);
    }

    // Empty values are valid iCalendar that libical reports as errors: harmless unless
    // the property is one the store reads.
    void toleratesEmptyValuesItDoesNotUse()
    {
        Fixture fixture;
        // All three properties are empty; SUMMARY, which the store reads, gives an empty title,
        // and the item is neither dropped nor reported.
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:\r\nDESCRIPTION:\r\nLOCATION:\r\n"));
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{QString()});
        QVERIFY(fetch.skipped.isEmpty());
    }

    void skipsHugeFilesUnread()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"huge.ics"_s, todoFile("huge"));
        QFile file(path);
        // Grows the valid file to 50 MiB with zero bytes; the store must refuse it by size, and
        // the unchanged size afterwards shows nothing was rewritten.
        QVERIFY(file.resize(50 * 1024 * 1024));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        QCOMPARE(fetch.skipped.size(), 1);
        QCOMPARE(fetch.skipped[0].reason, SkipReason::TooLarge);
        QCOMPARE(QFileInfo(path).size(), 50 * 1024 * 1024);
    }

    // One item per identifier: the first file in name order wins among the open ones, and
    // a completed copy does not hide an open one.
    void duplicateIdentifiers()
    {
        Fixture fixture;
        // a.ics sorts first but is completed, so it neither shows nor wins; b.ics is the first
        // open copy, and c.ics in the later list "work" is reported.
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("same", "SUMMARY:Done copy\r\nSTATUS:COMPLETED\r\n"));
        fixture.put(u"inbox"_s, u"b.ics"_s, todoFile("same", "SUMMARY:First\r\n"));
        const QString third = fixture.put(u"work"_s, u"c.ics"_s, todoFile("same", "SUMMARY:Second\r\n"));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{u"First"_s});
        // storageKey holds the file name alone, not a path.
        QCOMPARE(fetch.reminders[0].storageKey, u"b.ics"_s);
        QCOMPARE(fetch.skipped.size(), 1);
        QCOMPARE(fetch.skipped[0].path, third);
        QCOMPARE(fetch.skipped[0].reason, SkipReason::DuplicateIdentifier);
    }

    void ordersByListThenFileAndFiltersByDueWindow()
    {
        Fixture fixture;
        // Due times are written in UTC form, so the pinned local zone cannot shift them.
        const auto dueLine = [](const QDateTime &due) {
            return "DUE:" + due.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() + "\r\n";
        };
        fixture.put(
            u"b-list"_s, u"1.ics"_s, todoFile("1", "SUMMARY:seven hours ago\r\n" + dueLine(now.addSecs(-7 * 3600))));
        fixture.put(
            u"b-list"_s, u"2.ics"_s, todoFile("2", "SUMMARY:six hours ago\r\n" + dueLine(now.addSecs(-6 * 3600))));
        fixture.put(u"a-list"_s, u"3.ics"_s, todoFile("3", "SUMMARY:undated\r\n"));
        fixture.put(
            u"a-list"_s, u"4.ics"_s, todoFile("4", "SUMMARY:five minutes ago\r\n" + dueLine(now.addSecs(-300))));
        fixture.put(u"a-list"_s, u"5.ics"_s, todoFile("5", "SUMMARY:now\r\n" + dueLine(now)));
        fixture.put(u"a-list"_s, u"6.ics"_s, todoFile("6", "SUMMARY:in a minute\r\n" + dueLine(now.addSecs(60))));

        // Lists sort by folder name, a-list before b-list, and files by name within each, whatever
        // their due times.
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders),
            (QStringList{u"undated"_s, u"five minutes ago"_s, u"now"_s, u"in a minute"_s, u"seven hours ago"_s,
                u"six hours ago"_s}));
        // Both ends are inclusive: the items due exactly six hours ago and exactly now are kept,
        // while seven hours ago, the undated item and one minute ahead are left out.
        const DueWindow lastSixHours{now.addSecs(-6 * 3600), now};
        QCOMPARE(titles(fetchIncomplete(*fixture.store, lastSixHours).reminders),
            (QStringList{u"five minutes ago"_s, u"now"_s, u"six hours ago"_s}));
    }

    void completionChangesOnlyItsOwnLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // The completion time is now minus 30 minutes, 11:30 UTC; LAST-MODIFIED is the clock's
        // 12:00 UTC.
        const QByteArray done = "COMPLETED:20240501T113000Z\r\n"
                                "LAST-MODIFIED:20240501T120000Z\r\n";
        QByteArray before = richTodo("STATUS:NEEDS-ACTION\r\nSEQUENCE:4\r\n");
        // Status and sequence change in place, SEQUENCE going from 4 to 5, DTSTAMP moves to the
        // clock time, and the two new lines land just before the unknown component, where the
        // item's own properties end.
        QByteArray after = richTodo("STATUS:COMPLETED\r\nSEQUENCE:5\r\n")
                               .replace("DTSTAMP:20240101T000000Z", "DTSTAMP:20240501T120000Z")
                               .replace("BEGIN:X-UNKNOWN-THING", done + "BEGIN:X-UNKNOWN-THING");
        QTest::newRow("CRLF, in place") << before << after;
        QTest::newRow("LF, in place") << lf(before) << lf(after);

        // Missing properties are added where the item's own properties end; a repeated
        // one is kept once.
        before = richTodo("status:NEEDS-ACTION\r\nSTATUS;X-A=1:IN-PROCESS\r\n");
        // With no SEQUENCE to raise, SEQUENCE:1 is added after the new lines; the lower-case
        // status line is rewritten as STATUS:COMPLETED and the second STATUS, with its parameter,
        // disappears.
        after = richTodo("STATUS:COMPLETED\r\n")
                    .replace("DTSTAMP:20240101T000000Z", "DTSTAMP:20240501T120000Z")
                    .replace("BEGIN:X-UNKNOWN-THING", done + "SEQUENCE:1\r\nBEGIN:X-UNKNOWN-THING");
        QTest::newRow("added, repeats dropped") << before << after;
    }

    void completionChangesOnlyItsOwnLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);

        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"rich.ics"_s, before);
        // An unusual mode, so the mode check after the save shows the rewritten file keeps its
        // permissions.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(fetch.reminders.size(), 1);
        // Escaped commas and semicolons are unescaped, and the LANGUAGE parameter does not reach
        // the title.
        QCOMPARE(fetch.reminders[0].title, u"牛乳, 卵; パン"_s);
        QCOMPARE(fetch.reminders[0].due, QDateTime(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC));

        Reminder reminder = fetch.reminders[0];
        reminder.markCompleted(now.addSecs(-1800));
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(readAll(path), after);
        QCOMPARE(modeOf(path), mode_t(0640));
        // The rewrite leaves no temporary or backup file beside the item, hidden or not.
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"rich.ics"_s});
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
    }

    // The file is read again when the completion is written, so that edits made since the
    // fetch by another program stay; a completion made elsewhere stands.
    void completionKeepsLaterEditsAndEarlierCompletions()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:Old\r\n"));
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        reminder.markCompleted(now);

        // Another program rewrites the file between the fetch and the save.
        writeAll(path, todoFile("a", "SUMMARY:Edited\r\nLOCATION:Office\r\n"));
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        const QByteArray written = readAll(path);
        QVERIFY(written.contains("SUMMARY:Edited\r\nLOCATION:Office\r\n"));
        QVERIFY(written.contains("STATUS:COMPLETED\r\n"));

        // The file already carries a completion made elsewhere; saving again must leave it byte
        // for byte, not stamp it anew.
        const QByteArray doneElsewhere = todoFile("a", "STATUS:COMPLETED\r\nCOMPLETED:20200101T000000Z\r\n");
        writeAll(path, doneElsewhere);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(readAll(path), doneElsewhere);
    }

    // A sync program may rename an item file; the item is found again by its UID.
    void completionFindsRenamedItem()
    {
        Fixture fixture;
        const QString old = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:A\r\n"));
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        const QString renamed = fixture.list(u"inbox"_s) + u"/renamed.ics"_s;
        // The store must find UID a under the new name rather than write a new a.ics.
        QVERIFY(QFile::rename(old, renamed));

        reminder.markCompleted(now);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QVERIFY(readAll(renamed).contains("STATUS:COMPLETED"));
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"renamed.ics"_s});

        // Once no file holds the UID, the save reports a failure rather than recreating the item.
        QFile::remove(renamed);
        QVERIFY(save(*fixture.store, reminder).has_value());
    }

    void newItemsReadBackAsSaved()
    {
        Fixture fixture;
        // The title carries a comma, a backslash, a semicolon and quotes, all of which need
        // escaping in iCalendar text.
        Reminder reminder = RemindersStore::createReminder(fixture.inbox(), u"牛乳を買う, \\ 2本; \"すぐ\""_s);
        reminder.due = QDateTime(QDate(2024, 5, 2), QTime(18, 30), Qt::LocalTime);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);

        // A new item is stored as its identifier plus .ics.
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{reminder.identifier + u".ics"_s});
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(fetch.reminders.size(), 1);
        const Reminder &read = fetch.reminders[0];
        QCOMPARE(read.identifier, reminder.identifier);
        QCOMPARE(read.title, reminder.title);
        QCOMPARE(read.due, reminder.due);
        QCOMPARE(read.list, u"inbox"_s);
        const QByteArray text = readAll(fixture.list(u"inbox"_s) + u'/' + read.storageKey);
        QVERIFY(text.contains("STATUS:NEEDS-ACTION\r\n"));
        // The new file's DTSTAMP is the fixed clock time.
        QVERIFY(text.contains("DTSTAMP:20240501T120000Z\r\n"));
    }

    void titlesWithControlCharacters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readBack");

        // CRLF in a title reads back as LF, while a bare CR in the next row becomes a space.
        QTest::newRow("line breaks kept") << u"one\ntwo\r\nthree"_s << u"one\ntwo\nthree"_s;
        QTest::newRow("controls become spaces") << u"a\u0001b\u0007c\u007fd\re"_s << u"a b c d e"_s;
        QTest::newRow("tab kept") << u"a\tb"_s << u"a\tb"_s;
        QTest::newRow("empty") << QString() << QString();
        // Far longer than one content line, so the text must be folded on writing and unfolded on
        // reading.
        QTest::newRow("very long") << QString(5000, u'長') << QString(5000, u'長');
    }

    void titlesWithControlCharacters()
    {
        QFETCH(QString, title);
        QFETCH(QString, readBack);

        Fixture fixture;
        QCOMPARE(save(*fixture.store, RemindersStore::createReminder(fixture.inbox(), title)), std::nullopt);
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        // No round trip may produce a file the store then reports as skipped.
        QVERIFY(fetch.skipped.isEmpty());
        QCOMPARE(titles(fetch.reminders), QStringList{readBack});
    }

    // Identifiers and file names in a reminder are outside input: whatever they say, the
    // store writes only plain, visible files inside the reminder's list folder.
    void untrustedNamesStayInsideTheList_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("storageKey");
        QTest::addColumn<bool>("saved");

        // New items are named after their identifier; these odd identifiers must still save, each
        // as one visible .ics file inside inbox.
        QTest::newRow("UID climbing out") << u"../../outside"_s << u"inbox"_s << QString() << true;
        QTest::newRow("absolute UID") << u"/tmp/outside"_s << u"inbox"_s << QString() << true;
        QTest::newRow("hidden UID") << u".hidden"_s << u"inbox"_s << QString() << true;
        QTest::newRow("UID with NUL") << u"a\u0000b"_s << u"inbox"_s << QString() << true;
        // A list name that is not a plain folder name cannot be placed under root, so the save
        // fails.
        QTest::newRow("list climbing out") << u"ok"_s << u".."_s << QString() << false;
        QTest::newRow("list with slash") << u"ok"_s << u"inbox/../.."_s << QString() << false;
        // A file name pointing outside the list fails instead of being followed.
        QTest::newRow("file climbing out") << u"ok"_s << u"inbox"_s << u"../../outside.ics"_s << false;
    }

    void untrustedNamesStayInsideTheList()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, list);
        QFETCH(QString, storageKey);
        QFETCH(bool, saved);

        Fixture fixture;
        const QString inbox = fixture.list(u"inbox"_s);
        // Snapshot of the scratch folder, hidden entries included, to show nothing appears beside
        // root.
        const QStringList scratchBefore = QDir(fixture.scratch.path()).entryList(QDir::AllEntries | QDir::Hidden);
        Reminder reminder{identifier, u"title"_s, {}, list, {}, storageKey};
        reminder.markCompleted(now);
        // save returns no value on success, so its negation matches saved.
        QCOMPARE(!save(*fixture.store, reminder).has_value(), saved);

        QCOMPARE(QDir(fixture.scratch.path()).entryList(QDir::AllEntries | QDir::Hidden), scratchBefore);
        // root may hold nothing but inbox: no extra list folder was made.
        QCOMPARE(QDir(fixture.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"inbox"_s});
        const QStringList files = filesIn(inbox);
        QCOMPARE(files.size(), saved ? 1 : 0);
        for (const QString &file : files) {
            QVERIFY(!file.startsWith(u'.'));
            QVERIFY(file.endsWith(u".ics"_s));
        }
    }

    void savesWithoutCommitWaitForTheCommit()
    {
        Fixture fixture;
        // Held in memory: nothing reaches disk or a fetch until commit.
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"A"_s));
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"C"_s));
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());

        QCOMPARE(commit(*fixture.store), std::nullopt);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders).size(), 2);
        QCOMPARE(commit(*fixture.store), std::nullopt); // nothing held any more
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)).size(), 2);
    }

    // A failed commit reports its first failure and takes back the items it created, so
    // that trying again does not make copies; nothing held survives it.
    void failedCommitTakesBackWhatItCreated()
    {
        Fixture fixture;
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"A"_s));
        // The middle item targets a list named missing with no folder, so the commit fails part
        // way, and the inbox check below shows A was taken back.
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(ReminderList{u"missing"_s, {}, {}}, u"B"_s));
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"C"_s));

        const std::optional<QString> failure = commit(*fixture.store);
        QVERIFY(failure.has_value());
        QVERIFY(failure->contains(u"missing"_s));
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());
        // The failed commit dropped everything held, so a second commit has nothing to write.
        QCOMPARE(commit(*fixture.store), std::nullopt);
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());
    }

    // Saving a new reminder again (its first answer lost) writes it once.
    void savingANewReminderTwiceWritesItOnce()
    {
        Fixture fixture;
        Reminder reminder = RemindersStore::createReminder(fixture.inbox(), u"A"_s);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        // The second save finds the file already written and makes no copy; the completion then
        // updates that same file.
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        reminder.markCompleted(now);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)).size(), 1);
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
    }

    void unwritableListFailsAndKeepsItsFiles()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:A\r\n"));
        const QString inbox = fixture.list(u"inbox"_s);
        Reminder open = fetchIncomplete(*fixture.store).reminders.value(0);
        // The immutable flag blocks even root; otherwise mode 0500 is used, but root ignores that,
        // so the test is skipped when running as root.
        if (!setImmutable(inbox, true) &&
            (::chmod(QFile::encodeName(inbox).constData(), 0500) != 0 || ::geteuid() == 0))
            QSKIP("cannot make a folder unwritable here");
        // Undoes both changes however the test ends, so the scratch folder can be removed.
        const auto restore = qScopeGuard([&] {
            setImmutable(inbox, false);
            ::chmod(QFile::encodeName(inbox).constData(), 0700);
        });

        // Creating a new item in the locked list must fail, and so must completing the existing
        // one, leaving its file as it was.
        QVERIFY(save(*fixture.store, RemindersStore::createReminder(fixture.inbox(), u"B"_s)).has_value());
        open.markCompleted(now);
        QVERIFY(save(*fixture.store, open).has_value());
        QCOMPARE(filesIn(inbox), QStringList{u"a.ics"_s});
        QCOMPARE(readAll(path), todoFile("a", "SUMMARY:A\r\n"));
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"A"_s});
    }

    void unreadableStoreIsAFailedFetch()
    {
        Fixture fixture;
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a"));
        QVERIFY(QDir(fixture.root).removeRecursively());
        // A plain file now sits where root was, so listing fails and the failure message names the
        // root path.
        QVERIFY(writeAll(fixture.root, "a file where the folder should be"));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        QVERIFY(fetch.failure.contains(fixture.root));
        QCOMPARE(defaultList(*fixture.store), std::nullopt);
    }

    // A changed file is read again whatever way it changed; an unchanged one is not.
    void rereadsChangedFiles()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:one\r\n"));
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"one"_s});

        // Rewritten in place to the same size with the modification time set back, as a
        // careless editor or a backup restore may do: only the change time differs. The
        // wait lets the file system's clock (a few milliseconds a tick) move on.
        struct stat before = {};
        // The times before the rewrite, used below to set access and modification time back.
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
        QTest::qWait(20);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // "one" and "two" are the same length, so the file size does not change either.
        QVERIFY(file.write(todoFile("a", "SUMMARY:two\r\n")) > 0);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        // Puts back the old access and modification times; only the change time, which this call
        // cannot set, shows the edit.
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"two"_s});

        const QString replacement = fixture.list(u"inbox"_s) + u"/.new"_s;
        writeAll(replacement, todoFile("a", "SUMMARY:three\r\n"));
        // Renaming a new file over the old one gives a new inode at the same path.
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"three"_s});

        fixture.put(u"inbox"_s, u"b.ics"_s, todoFile("b", "SUMMARY:four\r\n"));
        QFile::remove(path);
        // Removing a file drops its item, and removing the whole list folder drops the rest.
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"four"_s});
        QDir(fixture.list(u"inbox"_s)).removeRecursively();
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
    }

    // Whatever the umask, every folder made for the store is the user's alone.
    void foldersMadeForTheStoreArePrivate()
    {
        // Starts without access so the request below makes the folders; root moves two levels
        // deeper, so three folders must be created.
        Fixture fixture(false);
        fixture.root = fixture.scratch.filePath(u"a/b/vdir"_s);
        fixture.reopen();
        // With umask 0 requested modes stay as they are, so 0700 must come from the store; the
        // mask is restored before the checks.
        const mode_t oldMask = ::umask(0);
        const bool granted = requestAccess(*fixture.store);
        ::umask(oldMask);
        QVERIFY(granted);
        for (const char *made : {"a", "a/b", "a/b/vdir"})
            QCOMPARE(modeOf(fixture.scratch.filePath(QString::fromLatin1(made))), mode_t(0700));
    }

    void accessIsAskedOnceAndRemembered()
    {
        Fixture fixture(false);
        QCOMPARE(fixture.store->access(), RemindersAccess::NotDetermined);
        // Before any question nothing has been created.
        QVERIFY(!QFileInfo::exists(fixture.root));

        fixture.userSaysYes = false;
        QVERIFY(!requestAccess(*fixture.store));
        // The question names the folder the store will use.
        QCOMPARE(fixture.questions, QStringList{fixture.root});
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);
        // A refusal creates nothing and is remembered across a reopen through the shared settings.
        QVERIFY(!QFileInfo::exists(fixture.root));
        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);

        // Asking again after a refusal asks the user again.
        fixture.userSaysYes = true;
        QVERIFY(requestAccess(*fixture.store));
        QCOMPARE(fixture.questions.size(), 2);
        QCOMPARE(fixture.store->access(), RemindersAccess::Granted);
        QVERIFY(QFileInfo(fixture.root).isDir());
        QCOMPARE(modeOf(fixture.root), mode_t(0700));

        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::Granted);
        // Access remembered as granted is not asked again: the count stays at two.
        QVERIFY(requestAccess(*fixture.store));
        QCOMPARE(fixture.questions.size(), 2);

        // The answer was given for one folder, not for another.
        fixture.root = fixture.scratch.filePath(u"elsewhere"_s);
        // The remembered answer is tied to the folder: a store on another root starts
        // undetermined.
        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::NotDetermined);
    }

    void withoutAccessNothingIsReadOrWritten()
    {
        Fixture fixture(false);
        // The file is put there directly; without access the store must not list it, must report a
        // failure and must add no file.
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a"));
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        QVERIFY(!fetch.failure.isEmpty());
        QCOMPARE(defaultList(*fixture.store), std::nullopt);
        QVERIFY(save(*fixture.store, RemindersStore::createReminder(fixture.inbox(), u"B"_s)).has_value());
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"a.ics"_s});
    }

    // The question is asked once however often the button is pressed while it is open;
    // every request gets the answer.
    void oneQuestionForRequestsWhileItIsOpen()
    {
        Fixture fixture(false);
        std::function<void(bool)> answer;
        fixture.store = std::make_unique<VdirRemindersStore>(fixture.root, u"テスト"_s, fixture.settings,
            [&](const QString &, std::function<void(bool)> reply) { answer = std::move(reply); });
        QObject receiver;
        QList<bool> answers;
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        // One question was asked for both requests.
        QVERIFY(answer);
        // Takes the answer out, so answer is set again only if the store asks a new question.
        const auto asked = std::exchange(answer, nullptr);
        asked(false);
        asked(true); // a second answer to the same question changes nothing
        QVERIFY(!answer);
        // Both waiting requests get the single refusal, delivered later through the event loop.
        QTRY_COMPARE(answers, (QList<bool>{false, false}));
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);

        // Nor does a late answer to it while the next question is open.
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        QVERIFY(answer);
        // The stale answer to the first question does nothing to the open one.
        asked(true);
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);
        answer(true);
        QTRY_COMPARE(answers, (QList<bool>{false, false, true}));
    }

    void choosesTheDefaultList_data()
    {
        QTest::addColumn<QStringList>("eventLists");
        QTest::addColumn<QStringList>("todoLists");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");

        QTest::newRow("made on first use") << QStringList() << QStringList() << QString() << u"todo"_s;
        // Among lists holding to-dos the first by name wins, b-tasks before c-tasks, even though
        // a-events sorts earlier.
        QTest::newRow("the first list with to-dos")
            << QStringList{u"a-events"_s} << QStringList{u"c-tasks"_s, u"b-tasks"_s} << QString() << u"b-tasks"_s;
        QTest::newRow("the first list when none has to-dos")
            << QStringList{u"b-events"_s, u"a-events"_s} << QStringList() << QString() << u"a-events"_s;
        QTest::newRow("the one chosen before")
            << QStringList{u"a-events"_s} << QStringList{u"b-tasks"_s} << u"a-events"_s << u"a-events"_s;
        // A remembered list that no longer exists is replaced, and the new choice is stored.
        QTest::newRow("chosen before but gone")
            << QStringList() << QStringList{u"b-tasks"_s} << u"deleted"_s << u"b-tasks"_s;
    }

    void choosesTheDefaultList()
    {
        QFETCH(QStringList, eventLists);
        QFETCH(QStringList, todoLists);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);

        Fixture fixture;
        for (const QString &list : eventLists)
            fixture.list(list);
        for (const QString &list : todoLists)
            fixture.put(list, u"a.ics"_s, todoFile(list.toUtf8()));
        if (!preferred.isEmpty())
            fixture.settings.setValue(VdirRemindersStore::defaultListKey, preferred);

        const std::optional<ReminderList> list = defaultList(*fixture.store);
        QVERIFY(list);
        QCOMPARE(list->identifier, expected);
        QCOMPARE(list->folder, fixture.root + u'/' + expected);
        // The choice is written back to settings, which is why a later list cannot take over.
        QCOMPARE(fixture.settings.value(VdirRemindersStore::defaultListKey).toString(), expected);
        // A list made later does not take its place.
        fixture.put(u"0-first"_s, u"a.ics"_s, todoFile("first"));
        QCOMPARE(defaultList(*fixture.store)->identifier, expected);
    }

    void listNamesComeFromTheDisplaynameFile()
    {
        Fixture fixture;
        // On a fresh root the default list is made with a displayname file whose content is the
        // title.
        const std::optional<ReminderList> made = defaultList(*fixture.store);
        QVERIFY(made);
        QCOMPARE(made->title, u"リマインダー"_s);
        QCOMPARE(readAll(made->folder + u"/displayname"_s), u"リマインダー"_s.toUtf8());

        // Reads back as Errands: the surrounding spaces, the bell character and the second line
        // are left out of the title.
        writeAll(made->folder + u"/displayname"_s, "  Errands\x07\nsecond line");
        QCOMPARE(defaultList(*fixture.store)->title, u"Errands"_s);
    }

    void folderFromTheSetting_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("displayName");

        const QString standard = u"/data/zaz/reminders"_s;
        const QString standardName = u"この端末のリマインダー"_s;
        QTest::newRow("unset") << QVariant() << standard << standardName;
        // Spaces are trimmed and the display name takes the folder's last component.
        QTest::newRow("absolute") << QVariant(u" /home/me/.calendars/ "_s) << u"/home/me/.calendars"_s
                                  << u"「.calendars」のリマインダー"_s;
        // ~ expands to the home folder and .. is resolved, so ~/cal/../vdir becomes the home
        // folder plus /vdir.
        QTest::newRow("under home") << QVariant(u"~/cal/../vdir"_s) << QDir::homePath() + u"/vdir"_s
                                    << u"「vdir」のリマインダー"_s;
        // A relative path or a value that is not text falls back to the standard folder under the
        // data folder passed in.
        QTest::newRow("relative is ignored") << QVariant(u"calendars"_s) << standard << standardName;
        QTest::newRow("not text") << QVariant(QStringList{u"/a"_s, u"/b"_s}) << standard << standardName;
    }

    void folderFromTheSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, folder);
        QFETCH(QString, displayName);

        MemorySettings settings;
        if (setting.isValid())
            settings.setValue(remindersFolderKey, setting);
        // The question callback never answers; only the folder and its name are checked.
        const auto store = createRemindersStore(settings, u"/data/zaz"_s, [](const QString &, auto) {});
        QCOMPARE(store->folder(), folder);
        QCOMPARE(store->displayName(), displayName);
    }

    // Without a home folder there is no store folder: granted or not, no list is made
    // (least of all at the top of the file system).
    void withoutAFolderNothingIsMade()
    {
        MemorySettings settings;
        const auto store =
            createRemindersStore(settings, std::nullopt, [](const QString &, auto answer) { answer(true); });
        QCOMPARE(store->folder(), QString());
        // Access can still be granted, yet no default list appears and a fetch reports a failure.
        QVERIFY(requestAccess(*store));
        QVERIFY(!defaultList(*store));
        QVERIFY(!fetchIncomplete(*store).failure.isEmpty());
    }

    // Answers arrive later on the store's thread; a receiver destroyed by then gets none.
    void answersArriveLaterAndOnlyToLiveReceivers()
    {
        Fixture fixture;
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a"));
        auto receiver = std::make_unique<QObject>();
        int delivered = 0;
        QThread *deliveredOn = nullptr;
        // The callback must not run inside the call; QTRY_COMPARE spins the event loop until it
        // does.
        fixture.store->fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) {
            ++delivered;
            deliveredOn = QThread::currentThread();
        });
        QCOMPARE(delivered, 0);
        QTRY_COMPARE(delivered, 1);
        // The answer comes on the test's own thread.
        QCOMPARE(deliveredOn, QThread::currentThread());

        fixture.store->fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) { ++delivered; });
        fixture.store->fetchDefaultList(receiver.get(), [&](std::optional<ReminderList>) { ++delivered; });
        fixture.store->requestAccess(receiver.get(), [&](bool) { ++delivered; });
        // The receiver is destroyed before the three answers arrive, so none of their callbacks
        // may run.
        receiver.reset();
        fetchIncomplete(*fixture.store); // everything asked before has been answered by now
        QCOMPARE(delivered, 1);
    }

    // A store closed with work outstanding finishes it first: nothing saved is lost.
    void closingTheStoreFinishesItsWork()
    {
        Fixture fixture;
        QObject receiver;
        bool answered = false;
        fixture.store->save(RemindersStore::createReminder(fixture.inbox(), u"A"_s), &receiver,
            [&](std::optional<QString>) { answered = true; });
        // The file exists afterwards, yet the receiver is never answered, even once queued events
        // are processed.
        fixture.store.reset();
        QCoreApplication::processEvents();
        QVERIFY(!answered);
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVdirRemindersStore)
#include "test_vdir_reminders_store.moc"
