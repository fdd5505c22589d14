/*
 * Tests the vdir reminders store on its own, against iCalendar files written by hand into list
 * folders under a scratch root. Each test builds a Fixture: a temporary folder, settings held in
 * memory, a user whose answer is set in advance, and a store whose clock always reads now. Tests
 * then check what fetches return and report as skipped, what saves write byte for byte, and what
 * they leave alone. Later tests cover the access question and its memory, the folder taken from
 * the setting, answers arriving later on the asking thread, and closing the store with work under
 * way.
 */
#include "platform/user_folders.h"
#include "reminders/reminders_store_factory.h"
#include "reminders/vdir/vdir_reminders_store.h"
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

// Lets QTest data columns and QFETCH hold these optionals; an empty one stands for no due time, or
// for no skip reason.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<SkipReason>)

namespace {

// The fixture's clock always answers this, so every DTSTAMP and LAST-MODIFIED the store writes
// reads 20240501T120000Z.
const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// A store in a scratch folder whose user answers the access question as told.
struct Fixture {
    // Fields are initialised in declaration order: root is built from scratch, and the store, made
    // last by the constructor, uses root and settings.
    QTemporaryDir scratch;
    MemorySettings settings;
    QString root = scratch.filePath(u"vdir"_s);
    // Read when the question is asked, not when the store is built, so a test can change the
    // answer between requests.
    bool userSaysYes = true;
    // Every folder the store asked the user about, in order; its size counts the questions.
    QStringList questions;
    std::unique_ptr<VdirRemindersStore> store;

    // Passing false leaves access undetermined, so a test can see the store before any question.
    explicit Fixture(bool granted = true)
    {
        reopen();
        if (granted)
            requestAccess(*store);
    }

    // A new store on the same folder and settings, as at the next launch.
    void reopen()
    {
        // The old store is destroyed only once this one is built; the access already given is
        // found again because the same settings are handed over.
        store = std::make_unique<VdirRemindersStore>(
            root, u"テスト"_s, settings, [this](const QString &folder, std::function<void(bool)> answer) {
                questions.append(folder);
                answer(userSaysYes);
            });
        // A fixed clock makes the stamps the store writes predictable byte for byte.
        store->setClock([] { return now; });
    }

    QString list(const QString &name)
    {
        const QString path = root + u'/' + name;
        // mkpath also makes missing parents and succeeds on a folder that exists, so list can be
        // called again just for the path.
        QDir().mkpath(path);
        return path;
    }

    QString put(const QString &listName, const QString &fileName, const QByteArray &bytes)
    {
        const QString path = list(listName) + u'/' + fileName;
        // Makes the list folder first; the returned path lets a test compare the bytes after a
        // save.
        writeAll(path, bytes);
        return path;
    }

    // Identifier and title are both the folder name; calling it also makes the folder.
    ReminderList inbox() { return ReminderList{u"inbox"_s, u"inbox"_s, list(u"inbox"_s)}; }
};

mode_t modeOf(const QString &path)
{
    // Zero-initialised, so a failed stat reads as mode 0.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // Keeps the permission, set-id and sticky bits and drops the file type.
    return status.st_mode & 07777;
}

// Sets or clears the immutable flag, which keeps even root from adding files to a folder.
bool setImmutable(const QString &path, bool on)
{
    // O_DIRECTORY makes the open fail on anything but a folder; the flags ioctl needs an open
    // descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // Flags are read first so only the immutable bit changes; setting it usually needs the
    // CAP_LINUX_IMMUTABLE capability, so false is the normal answer for an ordinary user.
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
    // statusAndSequence goes right after DTSTAMP, among the item's own properties. The zone Office
    // Time is three hours ahead, so DUE 09:00 in it is 06:00 UTC.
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

QByteArray lf(QByteArray text)
{
    // Turns every CRLF into LF and leaves the rest of the text as it is.
    return text.replace("\r\n", "\n");
}

// A time zone of one STANDARD part that recurs by `rule` from `start`, and a to-do due in it.
QByteArray todoInZone(const QByteArray &rule, const QByteArray &start = "16010101T000000")
{
    // The zone goes in before the item and starts in 1601 unless told otherwise, so even a yearly
    // rule has centuries of changes to expand before the due in 2024.
    QByteArray text = todoFile("zoned", "SUMMARY:zoned\r\nDUE;TZID=Odd:20240501T090000\r\n");
    return text.replace("BEGIN:VTODO",
        "BEGIN:VTIMEZONE\r\nTZID:Odd\r\nBEGIN:STANDARD\r\nDTSTART:" + start +
            "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:" + rule +
            "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VTODO");
}

QByteArray cr(QByteArray text)
{
    // Turns every CRLF into a lone CR.
    return text.replace("\r\n", "\r");
}

} // namespace

class TestVdirRemindersStore : public QObject {
    Q_OBJECT

private slots:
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
        const QByteArray customBerlin = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\n"
                                        "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
                                        "END:STANDARD\r\nEND:VTIMEZONE\r\n";
        // Tokyo is UTC+9 here, so a local 09:00 is 00:00 UTC and a UTC 09:00 is 18:00 local; a
        // reading in the wrong zone cannot land on the expected instant.
        QTest::newRow("UTC") << QByteArray() << QByteArray("DUE:20240501T090000Z")
                             << std::optional(QDateTime(day, QTime(9, 0), Qt::UTC));
        QTest::newRow("date counts as local midnight") << QByteArray() << QByteArray("DUE;VALUE=DATE:20240501")
                                                       << std::optional(QDateTime(day, QTime(0, 0), Qt::LocalTime));
        QTest::newRow("floating time is local") << QByteArray() << QByteArray("DUE:20240501T090000")
                                                << std::optional(QDateTime(day, QTime(9, 0), Qt::LocalTime));
        // Berlin is two hours ahead of UTC in May, so 09:00 there is 07:00 UTC.
        QTest::newRow("TZID of the system") << QByteArray() << QByteArray("DUE;TZID=Europe/Berlin:20240501T090000")
                                            << std::optional(QDateTime(day, QTime(7, 0), Qt::UTC));
        // The file's own zone of that name is fixed at +0300 and takes precedence over the
        // system's, giving 06:00 UTC.
        QTest::newRow("the file's own zone wins")
            << customBerlin << QByteArray("DUE;TZID=Europe/Berlin:20240501T090000")
            << std::optional(QDateTime(day, QTime(6, 0), Qt::UTC));
        // An unknown zone is read as local time: 09:00 in Tokyo, 00:00 UTC.
        QTest::newRow("unknown TZID reads as local")
            << QByteArray() << QByteArray("DUE;TZID=Nowhere/Special:20240501T090000")
            << std::optional(QDateTime(day, QTime(9, 0), Qt::LocalTime));
        QTest::newRow("no due date") << QByteArray() << QByteArray("X-NO-DUE:1") << std::optional<QDateTime>();
    }

    void readsDueTimes()
    {
        QFETCH(QByteArray, zones);
        QFETCH(QByteArray, due);
        QFETCH(std::optional<QDateTime>, expected);

        Fixture fixture;
        QByteArray text = todoFile("due-1", "SUMMARY:Due\r\n" + due + "\r\n");
        // The zones go before the item, where calendar programs put their VTIMEZONE parts; empty
        // in most rows.
        text.replace("BEGIN:VTODO", zones + "BEGIN:VTODO");
        fixture.put(u"inbox"_s, u"due-1.ics"_s, text);

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(fetch.reminders.size(), 1);
        QCOMPARE(fetch.reminders[0].due.has_value(), expected.has_value());
        // Compared as seconds since the epoch, the instant alone, whatever time spec each side
        // carries.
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
        // Thirty bytes off the end take the closing lines with them.
        QTest::newRow("cut short") << u"cut.ics"_s << todoFile("cut", "SUMMARY:x\r\n").chopped(30)
                                   << std::optional(SkipReason::Malformed);
        QTest::newRow("two calendars") << u"two-calendars.ics"_s << todoFile("a") + todoFile("b")
                                       << std::optional(SkipReason::Malformed);
        // The length is given so the NUL stays in the array; a literal alone would end at the NUL.
        QTest::newRow("NUL inside") << u"nul.ics"_s << todoFile("nul", QByteArray("SUMMARY:a\0b\r\n", 13))
                                    << std::optional(SkipReason::Malformed);
        QTest::newRow("no UID") << u"no-uid.ics"_s << todoFile("").replace("UID:\r\n", "")
                                << std::optional(SkipReason::NoIdentifier);
        QByteArray twoItems = todoFile("first");
        twoItems.replace("END:VCALENDAR", "BEGIN:VTODO\r\nUID:second\r\nEND:VTODO\r\nEND:VCALENDAR");
        QTest::newRow("two items in one file") << u"two.ics"_s << twoItems << std::optional(SkipReason::Malformed);
        // Finished items are left out silently, not reported as skipped.
        QTest::newRow("completed") << u"done.ics"_s << todoFile("done", "STATUS:COMPLETED\r\n") << none;
        QTest::newRow("completion time alone")
            << u"done-at.ics"_s << todoFile("done-at", "COMPLETED:20240101T000000Z\r\n") << none;
        QTest::newRow("cancelled") << u"cancelled.ics"_s << todoFile("cancelled", "STATUS:CANCELLED\r\n") << none;
        QTest::newRow("an event") << u"event.ics"_s
                                  << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\n"
                                                "DTSTAMP:20240101T000000Z\r\nDTSTART:20240101T000000Z\r\n"
                                                "END:VEVENT\r\nEND:VCALENDAR\r\n")
                                  << none;
        // Hidden files and files without the .ics ending are not looked at.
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
        fixture.put(u"inbox"_s, u"good.ics"_s, todoFile("good", "SUMMARY:Good\r\n"));
        const QString path = fixture.put(u"inbox"_s, fileName, bytes);

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{u"Good"_s});
        QCOMPARE(fetch.skipped.size(), reason ? 1 : 0);
        if (reason) {
            QCOMPARE(fetch.skipped[0].path, path);
            QCOMPARE(fetch.skipped[0].reason, *reason);
        }

        // The identifier matches no file and the storage key points at the file under test;
        // whatever the save answers, none of that file's bytes may change.
        Reminder aimed{u"x"_s, {}, {}, u"inbox"_s, {}, fileName, false, {}};
        aimed.markCompleted(now);
        save(*fixture.store, aimed);
        QCOMPARE(readAll(path), bytes);
    }

    // Empty values are valid iCalendar that libical reports as errors: harmless unless
    // the property is one the store reads.
    void toleratesEmptyValuesItDoesNotUse()
    {
        Fixture fixture;
        // Empty SUMMARY, DESCRIPTION and LOCATION still give an item, with an empty title.
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:\r\nDESCRIPTION:\r\nLOCATION:\r\n"));
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{QString()});
        QVERIFY(fetch.skipped.isEmpty());
    }

    void refusesItemsPastTheReadingLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The reason it is reported for; none: read as an open item.
        QTest::addColumn<std::optional<SkipReason>>("reason");

        const auto open = std::optional<SkipReason>();
        const auto malformed = std::optional(SkipReason::Malformed);
        const auto tooLarge = std::optional(SkipReason::TooLarge);
        const auto nested = [](int depth) {
            return todoFile(
                "deep", QByteArray("BEGIN:X-A\r\n").repeated(depth) + QByteArray("END:X-A\r\n").repeated(depth));
        };
        // A calendar and its item are two levels.
        QTest::newRow("nested 12 deep") << nested(10) << open;
        // One level more, 13 in all, is refused as malformed.
        QTest::newRow("nested 13 deep") << nested(11) << malformed;
        QTest::newRow("nested 80,000 deep") << nested(80'000) << malformed;
        QTest::newRow("nested 80,000 deep, never closed")
            << todoFile("open", QByteArray("BEGIN:X-A\r\n").repeated(80'000)) << malformed;
        // At 20 bytes a pair of lines, 80,000 levels make 1.6 MB and are refused for their depth,
        // while 250,000 make 5 MB and are refused for their size.
        QTest::newRow("nested 250,000 deep") << nested(250'000) << tooLarge;
        // One change a minute since 1601 is far more changes than a zone is allowed to expand.
        QTest::newRow("zone changing every minute") << todoInZone("FREQ=MINUTELY") << tooLarge;
        QTest::newRow("zone changing every second, ending") << todoInZone("FREQ=SECONDLY;COUNT=10") << tooLarge;
        // 12 months by 28 days by 4 hours is 1,344 changes a year, refused as the whole zone's
        // budget.
        QTest::newRow("yearly zone changing every hour of every day")
            << todoInZone("FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,"
                          "13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28;BYHOUR=0,6,12,18")
            << tooLarge;
        // One change a year since 1601 is about four hundred changes by 2024, and is read.
        QTest::newRow("zone of a real place since 1601") << todoInZone("FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU") << open;
        // 19-byte lines repeated 150,000 times make about 2.85 MB, refused for size, while the 1.5
        // MiB line and the 950 kB file below are read.
        QTest::newRow("item past the limit")
            << todoFile("big", QByteArray("X-FILL:0123456789\r\n").repeated(150'000)) << tooLarge;
        // libical copies a property with all its parameters for each value of a list.
        QByteArray parameters;
        for (int i = 0; i < 100; ++i)
            parameters += ";X-P" + QByteArray::number(i) + "=1";
        const QByteArray list = "CATEGORIES" + parameters + ":" + QByteArray("a,").repeated(499) + "a\r\n";
        // Each line holds 500 values and 100 parameters in about 1.8 kB; 120 lines are about 216
        // kB of text but 60,000 copies of a property with 100 parameters each.
        QTest::newRow("200 kB of lists") << todoFile("lists", list.repeated(120)) << tooLarge;
        // libical's own reader searched the rest of the text for a line end at every 80
        // bytes, so long lines, and files whose lines end in a lone CR, took it long.
        QTest::newRow("long line") << todoFile("long",
                                          "SUMMARY:long\r\nDESCRIPTION:" + QByteArray(1500 * 1024, 'x') + "\r\n")
                                   << open;
        QByteArray bareCr = todoFile("cr", "SUMMARY:cr\r\n" + QByteArray("X-FILL:0123456789\r\n").repeated(50'000));
        // 50,000 lines of 19 bytes are 950,000 bytes, every line ending in a lone CR after the
        // replace.
        QTest::newRow("900 kB with CR line ends") << bareCr.replace("\r\n", "\r") << open;
    }

    // Nothing in a file can make reading it crash, hang or take long: past a limit the
    // item is refused as the reasons say, and the sound item beside it is read.
    void refusesItemsPastTheReadingLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<SkipReason>, reason);

        Fixture fixture;
        fixture.put(u"inbox"_s, u"good.ics"_s, todoFile("good", "SUMMARY:Good\r\n"));
        // odd.ics sorts after good.ics, so the sound item is first whether or not the odd one is
        // read.
        const QString path = fixture.put(u"inbox"_s, u"odd.ics"_s, bytes);

        QElapsedTimer timer;
        timer.start();
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        // Five seconds for the whole fetch; on failure the time taken is printed.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
        QCOMPARE(fetch.reminders.size(), reason ? 1 : 2);
        QCOMPARE(fetch.reminders[0].title, u"Good"_s);
        QCOMPARE(fetch.skipped.size(), reason ? 1 : 0);
        if (reason) {
            QCOMPARE(fetch.skipped[0].path, path);
            QCOMPARE(fetch.skipped[0].reason, *reason);
        }
    }

    // Only regular files of the list are items: a link is neither read nor written,
    // wherever it leads.
    void linksAreNotItems()
    {
        Fixture fixture;
        const QString outside = fixture.scratch.filePath(u"outside.ics"_s);
        writeAll(outside, todoFile("outside", "SUMMARY:Outside\r\n"));
        fixture.put(u"inbox"_s, u"inside.ics"_s, todoFile("inside", "SUMMARY:Inside\r\n"));
        const QString inbox = fixture.list(u"inbox"_s);
        QVERIFY(QFile::link(outside, inbox + u"/to-outside.ics"_s));
        // One link leads out of the store and one to a file it reads anyway; neither may add an
        // item or be reported as skipped.
        QVERIFY(QFile::link(inbox + u"/inside.ics"_s, inbox + u"/to-inside.ics"_s));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{u"Inside"_s});
        QVERIFY(fetch.skipped.isEmpty());

        Reminder aimed{u"outside"_s, {}, {}, u"inbox"_s, {}, u"to-outside.ics"_s, false, {}};
        aimed.markCompleted(now);
        // Not an item of the store: as good as gone, and nothing is written.
        QCOMPARE(save(*fixture.store, aimed), std::nullopt);
        // The link stays a link, and its target keeps its bytes.
        QVERIFY(QFileInfo(inbox + u"/to-outside.ics"_s).isSymLink());
        QCOMPARE(readAll(outside), todoFile("outside", "SUMMARY:Outside\r\n"));
    }

    void skipsHugeFilesUnread()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"huge.ics"_s, todoFile("huge"));
        QFile file(path);
        // Grows the file to 50 MiB, well past what the store reads.
        QVERIFY(file.resize(50 * 1024 * 1024));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        QCOMPARE(fetch.skipped.size(), 1);
        QCOMPARE(fetch.skipped[0].reason, SkipReason::TooLarge);
        // Skipping leaves the file at its full size; nothing is cut.
        QCOMPARE(QFileInfo(path).size(), 50 * 1024 * 1024);
    }

    // One item per identifier: the first file in name order wins among the open ones, and
    // a completed copy does not hide an open one.
    void duplicateIdentifiers()
    {
        // The completed copy in a.ics comes first by name but does not count; b.ics is the first
        // open one.
        Fixture fixture;
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("same", "SUMMARY:Done copy\r\nSTATUS:COMPLETED\r\n"));
        fixture.put(u"inbox"_s, u"b.ics"_s, todoFile("same", "SUMMARY:First\r\n"));
        // work sorts after inbox, so c.ics is the later duplicate and the one reported.
        const QString third = fixture.put(u"work"_s, u"c.ics"_s, todoFile("same", "SUMMARY:Second\r\n"));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(titles(fetch.reminders), QStringList{u"First"_s});
        QCOMPARE(fetch.reminders[0].storageKey, u"b.ics"_s);
        QCOMPARE(fetch.skipped.size(), 1);
        QCOMPARE(fetch.skipped[0].path, third);
        QCOMPARE(fetch.skipped[0].reason, SkipReason::DuplicateIdentifier);
    }

    void ordersByListThenFileAndFiltersByDueWindow()
    {
        Fixture fixture;
        // The due is written in UTC, so the file's reading does not depend on the local zone.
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

        // Lists come by name, a-list first, then files by name within each: undated in 3.ics leads
        // a-list, and due times play no part in the order.
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders),
            (QStringList{u"undated"_s, u"five minutes ago"_s, u"now"_s, u"in a minute"_s, u"seven hours ago"_s,
                u"six hours ago"_s}));
        const DueWindow lastSixHours{now.addSecs(-6 * 3600), now};
        // Both ends count: 06:00 and 12:00 UTC are in, 05:00 and 12:01 out, and an item without a
        // due time is in no window.
        QCOMPARE(titles(fetchIncomplete(*fixture.store, lastSixHours).reminders),
            (QStringList{u"five minutes ago"_s, u"now"_s, u"six hours ago"_s}));
    }

    void completionChangesOnlyItsOwnLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // COMPLETED is the time given, now less 1,800 s, 11:30; LAST-MODIFIED and the new DTSTAMP
        // come from the fixture's clock, 12:00. They go where the item's own properties end,
        // before the nested component.
        const QByteArray done = "COMPLETED:20240501T113000Z\r\n"
                                "LAST-MODIFIED:20240501T120000Z\r\n";
        QByteArray before = richTodo("STATUS:NEEDS-ACTION\r\nSEQUENCE:4\r\n");
        // SEQUENCE goes up by one, 4 to 5; the nested part's SEQUENCE:99 and the alarm's
        // properties stay as they were.
        QByteArray after = richTodo("STATUS:COMPLETED\r\nSEQUENCE:5\r\n")
                               .replace("DTSTAMP:20240101T000000Z", "DTSTAMP:20240501T120000Z")
                               .replace("BEGIN:X-UNKNOWN-THING", done + "BEGIN:X-UNKNOWN-THING");
        QTest::newRow("CRLF, in place") << before << after;
        QTest::newRow("LF, in place") << lf(before) << lf(after);
        // The file's own line ends are used for the lines the store writes.
        QTest::newRow("bare CR, in place") << cr(before) << cr(after);

        // A share of the work done is full once completed; a repeat rule goes with the
        // occurrence (the series itself has no next one here).
        before = richTodo("STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nRRULE:FREQ=DAILY;COUNT=1\r\nSEQUENCE:4\r\n");
        // The RRULE line goes, PERCENT-COMPLETE becomes 100 in place, and with COUNT=1 no new item
        // is made.
        after = richTodo("STATUS:COMPLETED\r\nPERCENT-COMPLETE:100\r\nSEQUENCE:5\r\n")
                    .replace("DTSTAMP:20240101T000000Z", "DTSTAMP:20240501T120000Z")
                    .replace("BEGIN:X-UNKNOWN-THING", done + "BEGIN:X-UNKNOWN-THING");
        QTest::newRow("percent complete, last of a series") << before << after;

        // Missing properties are added where the item's own properties end; a repeated
        // one is kept once.
        before = richTodo("status:NEEDS-ACTION\r\nSTATUS;X-A=1:IN-PROCESS\r\n");
        // The first STATUS line, lowercase name and all, becomes STATUS:COMPLETED in its place and
        // the second is dropped; with no SEQUENCE in the item, SEQUENCE:1 is added after the new
        // stamps.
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
        // A mode apart from the default, so the check below shows that a rewrite keeps the file's
        // permissions.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QCOMPARE(fetch.reminders.size(), 1);
        // The escaped comma and semicolon come back unescaped, and the LANGUAGE parameter does not
        // show in the title.
        QCOMPARE(fetch.reminders[0].title, u"牛乳, 卵; パン"_s);
        // 09:00 in the file's own +0300 zone.
        QCOMPARE(fetch.reminders[0].due, QDateTime(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC));

        Reminder reminder = fetch.reminders[0];
        reminder.markCompleted(now.addSecs(-1800));
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(readAll(path), after);
        QCOMPARE(modeOf(path), mode_t(0640));
        // Only the one file remains: no temporary file is left behind and no copy made.
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"rich.ics"_s});
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
    }

    // Completing a repeating item completes that occurrence only: the item loses its rule,
    // and the rest of the series is a new item due at the next occurrence.
    void completingOneOccurrenceOfASeries_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QByteArrayList>("next"); // lines of the new item; none when the series ends

        // Without DTSTART the series runs from the due, so the next is a day later; the RRULE line
        // goes along unchanged.
        QTest::newRow("daily from the due") << "DUE:20240501T090000Z\r\nRRULE:FREQ=DAILY\r\n"_ba
                                            << QByteArrayList{"DUE:20240502T090000Z", "RRULE:FREQ=DAILY\r\n"};
        // DTSTART and DUE both move a week, and the count drops by the occurrence completed, 3 to
        // 2.
        QTest::newRow("weekly from the start, counted")
            << "DTSTART:20240501T080000Z\r\nDUE:20240501T090000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"_ba
            << QByteArrayList{"DTSTART:20240508T080000Z", "DUE:20240508T090000Z", "RRULE:FREQ=WEEKLY;COUNT=2"};
        // The excluded 2 May is passed over, so the next occurrence is 3 May, still a date.
        QTest::newRow("day, an excluded day skipped")
            << "DUE;VALUE=DATE:20240501\r\nRRULE:FREQ=DAILY\r\nEXDATE;VALUE=DATE:20240502\r\n"_ba
            << QByteArrayList{"DUE;VALUE=DATE:20240503"};
        // Berlin moves its clocks on 31 March 2024; the next due keeps 09:00 on the wall clock
        // there, 23 hours after the first.
        QTest::newRow("wall clock kept across a clock change")
            << "DUE;TZID=Europe/Berlin:20240330T090000\r\nRRULE:FREQ=DAILY\r\n"_ba
            << QByteArrayList{"DUE;TZID=Europe/Berlin:20240331T090000"};
        // The next occurrence, 2 May 09:00 UTC, is past the UNTIL, so the series ends with this
        // one.
        QTest::newRow("until passed") << "DUE:20240501T090000Z\r\nRRULE:FREQ=DAILY;UNTIL=20240501T235959Z\r\n"_ba
                                      << QByteArrayList{};
        QTest::newRow("last of its count")
            << "DUE:20240501T090000Z\r\nRRULE:FREQ=DAILY;COUNT=1\r\n"_ba << QByteArrayList{};
    }

    void completingOneOccurrenceOfASeries()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QByteArrayList, next);
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"series.ics"_s, todoFile("series", "SUMMARY:Water\r\n" + lines));
        // value(0) gives an empty Reminder rather than reading past the end when nothing was read.
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        reminder.markCompleted(now);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);

        const QByteArray completed = readAll(path);
        QVERIFY(completed.contains("STATUS:COMPLETED\r\n"));
        QVERIFY(!completed.contains("RRULE"));
        const QList<Reminder> open = fetchIncomplete(*fixture.store).reminders;
        QCOMPARE(open.size(), next.isEmpty() ? 0 : 1);
        if (next.isEmpty())
            return;
        QCOMPARE(open[0].title, u"Water"_s);
        // The rest of the series is a new item with an identifier of its own.
        QVERIFY(open[0].identifier != u"series"_s);
        const QByteArray written = readAll(fixture.list(u"inbox"_s) + u'/' + open[0].storageKey);
        for (const QByteArray &line : next)
            QVERIFY2(written.contains(line), written.constData());
        QVERIFY(written.contains("STATUS:NEEDS-ACTION"));
        // The new item starts open, with none of the completion's lines.
        QVERIFY(!written.contains("COMPLETED:"));
    }

    // A rule we cannot follow, or not quickly, leaves the series whole rather than ending it.
    void unfollowableSeriesIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::newRow("two rules") << "RRULE:FREQ=DAILY\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n"_ba;
        // libical would step second by second for centuries looking for a February 30.
        QTest::newRow("seconds of a day that never comes") << "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n"_ba;
        QTest::newRow("hours of a day that never comes") << "RRULE:FREQ=HOURLY;BYYEARDAY=366;BYMONTH=2\r\n"_ba;
    }

    void unfollowableSeriesIsLeftAlone()
    {
        QFETCH(QByteArray, rules);
        Fixture fixture;
        const QByteArray series = todoFile("series", "DUE:20240501T090000Z\r\n" + rules);
        const QString path = fixture.put(u"inbox"_s, u"series.ics"_s, series);
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        reminder.markCompleted(now);
        // The save reports a failure, the file keeps its bytes and no new item is written.
        QVERIFY(save(*fixture.store, reminder).has_value());
        QCOMPARE(readAll(path), series);
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"series.ics"_s});
    }

    // The file is read again when the completion is written, so that edits made since the
    // fetch by another program stay; a completion made elsewhere stands.
    void completionKeepsLaterEditsAndEarlierCompletions()
    {
        Fixture fixture;
        const QString path = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:Old\r\n"));
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        reminder.markCompleted(now);

        // Rewritten as another program would, between the fetch and the save.
        writeAll(path, todoFile("a", "SUMMARY:Edited\r\nLOCATION:Office\r\n"));
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        const QByteArray written = readAll(path);
        QVERIFY(written.contains("SUMMARY:Edited\r\nLOCATION:Office\r\n"));
        QVERIFY(written.contains("STATUS:COMPLETED\r\n"));

        // Completed elsewhere in 2020: the save succeeds and leaves the file byte for byte as it
        // is, its own completion time included.
        const QByteArray doneElsewhere = todoFile("a", "STATUS:COMPLETED\r\nCOMPLETED:20200101T000000Z\r\n");
        writeAll(path, doneElsewhere);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(readAll(path), doneElsewhere);
    }

    // A sync program may rename an item file; the item is found again by its UID, or told
    // gone when it was deleted.
    void completionFindsRenamedItem()
    {
        Fixture fixture;
        const QString old = fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a", "SUMMARY:A\r\n"));
        Reminder reminder = fetchIncomplete(*fixture.store).reminders.value(0);
        const QString renamed = fixture.list(u"inbox"_s) + u"/renamed.ics"_s;
        // The reminder still carries the old storage key, a.ics.
        QVERIFY(QFile::rename(old, renamed));

        reminder.markCompleted(now);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QVERIFY(readAll(renamed).contains("STATUS:COMPLETED"));
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"renamed.ics"_s});

        // Deleted elsewhere: nothing is left to complete, and that is no failure.
        QFile::remove(renamed);
        // No file holds the identifier any more, so nothing is written and the identifier comes
        // back in gone.
        const WriteResult result = saveReporting(*fixture.store, reminder);
        QCOMPARE(result.failure, std::nullopt);
        QCOMPARE(result.gone, QStringList{reminder.identifier});
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());
    }

    void newItemsReadBackAsSaved()
    {
        Fixture fixture;
        // Comma, backslash and semicolon are escaped in iCalendar text; with the quotes, all must
        // come back as given.
        Reminder reminder = RemindersStore::createReminder(fixture.inbox(), u"牛乳を買う, \\ 2本; \"すぐ\""_s);
        // 18:30 local, 09:30 UTC in Tokyo.
        reminder.due = QDateTime(QDate(2024, 5, 2), QTime(18, 30), Qt::LocalTime);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);

        // A new item's file is named after its identifier.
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
        // The stamp comes from the fixture's clock, not from the system's.
        QVERIFY(text.contains("DTSTAMP:20240501T120000Z\r\n"));
    }

    void titlesWithControlCharacters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readBack");

        // CRLF and LF both come back as LF.
        QTest::newRow("line breaks kept") << u"one\ntwo\r\nthree"_s << u"one\ntwo\nthree"_s;
        // The other controls, DEL and a lone CR among them, each become one space.
        QTest::newRow("controls become spaces") << u"a\u0001b\u0007c\u007fd\re"_s << u"a b c d e"_s;
        QTest::newRow("tab kept") << u"a\tb"_s << u"a\tb"_s;
        QTest::newRow("empty") << QString() << QString();
        // 5,000 characters of three UTF-8 bytes each, far longer than one iCalendar line.
        QTest::newRow("very long") << QString(5000, u'長') << QString(5000, u'長');
    }

    void titlesWithControlCharacters()
    {
        QFETCH(QString, title);
        QFETCH(QString, readBack);

        Fixture fixture;
        QCOMPARE(save(*fixture.store, RemindersStore::createReminder(fixture.inbox(), title)), std::nullopt);
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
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

        // A UID is only data: whatever it holds, the new file gets a plain name inside the list,
        // so these saves succeed.
        QTest::newRow("UID climbing out") << u"../../outside"_s << u"inbox"_s << QString() << true;
        QTest::newRow("absolute UID") << u"/tmp/outside"_s << u"inbox"_s << QString() << true;
        QTest::newRow("hidden UID") << u".hidden"_s << u"inbox"_s << QString() << true;
        QTest::newRow("UID with NUL") << u"a\u0000b"_s << u"inbox"_s << QString() << true;
        // A list or storage key leading out of the root is refused and nothing is written.
        QTest::newRow("list climbing out") << u"ok"_s << u".."_s << QString() << false;
        QTest::newRow("list with slash") << u"ok"_s << u"inbox/../.."_s << QString() << false;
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
        const QStringList scratchBefore = QDir(fixture.scratch.path()).entryList(QDir::AllEntries | QDir::Hidden);
        // With no storage key the reminder is written as a new file, which is why each UID row
        // leaves exactly one.
        Reminder reminder{identifier, u"title"_s, {}, list, {}, storageKey, false, {}};
        reminder.markCompleted(now);
        QCOMPARE(!save(*fixture.store, reminder).has_value(), saved);

        // The scratch folder and the root look as before, apart from the inbox the test made.
        QCOMPARE(QDir(fixture.scratch.path()).entryList(QDir::AllEntries | QDir::Hidden), scratchBefore);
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
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"A"_s));
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"C"_s));
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
        // Nothing reaches the disk before the commit.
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
        // A list with no folder, so the commit fails on B after A is written.
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(ReminderList{u"missing"_s, {}, {}}, u"B"_s));
        fixture.store->saveWithoutCommit(RemindersStore::createReminder(fixture.inbox(), u"C"_s));

        const std::optional<QString> failure = commit(*fixture.store);
        QVERIFY(failure.has_value());
        // The message names the list that failed.
        QVERIFY(failure->contains(u"missing"_s));
        // A, written before the failure, is removed, and C is never written.
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());
        // The held saves went with the failed commit, so this one has nothing to do.
        QCOMPARE(commit(*fixture.store), std::nullopt);
        QVERIFY(filesIn(fixture.list(u"inbox"_s)).isEmpty());
    }

    // Saving a new reminder again (its first answer lost) writes it once.
    void savingANewReminderTwiceWritesItOnce()
    {
        Fixture fixture;
        Reminder reminder = RemindersStore::createReminder(fixture.inbox(), u"A"_s);
        // The second save of the same new reminder finds its file and writes no copy.
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        QCOMPARE(save(*fixture.store, reminder), std::nullopt);
        reminder.markCompleted(now);
        // The completion then goes to that one file.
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
        // The immutable flag holds even for root; failing that, mode 0500 serves, but root writes
        // regardless of permission bits, so the test skips.
        if (!setImmutable(inbox, true) &&
            (::chmod(QFile::encodeName(inbox).constData(), 0500) != 0 || ::geteuid() == 0))
            QSKIP("cannot make a folder unwritable here");
        // Undone on every exit, pass or fail, so the scratch folder can be removed.
        const auto restore = qScopeGuard([&] {
            setImmutable(inbox, false);
            ::chmod(QFile::encodeName(inbox).constData(), 0700);
        });

        // Both a new item and a completion fail; the folder keeps its one file and its bytes.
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
        // A plain file where the root folder should be makes the whole store unreadable.
        QVERIFY(writeAll(fixture.root, "a file where the folder should be"));

        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        // The failure message names the root.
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
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
        QTest::qWait(20);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // two is as long as one, so the file keeps its size.
        QVERIFY(file.write(todoFile("a", "SUMMARY:two\r\n")) > 0);
        file.close();
        // Access and modification times go back to what they were, so only the change time tells.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"two"_s});

        const QString replacement = fixture.list(u"inbox"_s) + u"/.new"_s;
        writeAll(replacement, todoFile("a", "SUMMARY:three\r\n"));
        // Replaced by rename: a new file under the old name, as many editors save.
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"three"_s});

        fixture.put(u"inbox"_s, u"b.ics"_s, todoFile("b", "SUMMARY:four\r\n"));
        // b.ics added and a.ics removed between two fetches.
        QFile::remove(path);
        QCOMPARE(titles(fetchIncomplete(*fixture.store).reminders), QStringList{u"four"_s});
        // With the list folder gone, nothing is left to read.
        QDir(fixture.list(u"inbox"_s)).removeRecursively();
        QVERIFY(fetchIncomplete(*fixture.store).reminders.isEmpty());
    }

    // Whatever the umask, every folder made for the store is the user's alone.
    void foldersMadeForTheStoreArePrivate()
    {
        // Without access, so the request comes only after the root has moved two levels down and
        // the folders are made by it.
        Fixture fixture(false);
        fixture.root = fixture.scratch.filePath(u"a/b/vdir"_s);
        fixture.reopen();
        // umask 0 would leave new folders open to everyone; the old mask is put back right after
        // the request.
        const mode_t oldMask = ::umask(0);
        const bool granted = requestAccess(*fixture.store);
        ::umask(oldMask);
        QVERIFY(granted);
        // Every folder made, parents included, is 0700.
        for (const char *made : {"a", "a/b", "a/b/vdir"})
            QCOMPARE(modeOf(fixture.scratch.filePath(QString::fromLatin1(made))), mode_t(0700));
    }

    void accessIsAskedOnceAndRemembered()
    {
        Fixture fixture(false);
        QCOMPARE(fixture.store->access(), RemindersAccess::NotDetermined);
        // Nothing is made before the user says yes.
        QVERIFY(!QFileInfo::exists(fixture.root));

        fixture.userSaysYes = false;
        QVERIFY(!requestAccess(*fixture.store));
        // One question, naming the root.
        QCOMPARE(fixture.questions, QStringList{fixture.root});
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);
        QVERIFY(!QFileInfo::exists(fixture.root));
        // The refusal is kept in the settings for the next store on the same folder.
        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);

        // Asking again after a refusal asks the user again.
        fixture.userSaysYes = true;
        QVERIFY(requestAccess(*fixture.store));
        // A refusal does not stop the next request from asking.
        QCOMPARE(fixture.questions.size(), 2);
        QCOMPARE(fixture.store->access(), RemindersAccess::Granted);
        QVERIFY(QFileInfo(fixture.root).isDir());
        // The root is made on the grant, with mode 0700.
        QCOMPARE(modeOf(fixture.root), mode_t(0700));

        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::Granted);
        // A grant is remembered: no second question.
        QVERIFY(requestAccess(*fixture.store));
        QCOMPARE(fixture.questions.size(), 2);

        // The answer was given for one folder, not for another.
        fixture.root = fixture.scratch.filePath(u"elsewhere"_s);
        fixture.reopen();
        QCOMPARE(fixture.store->access(), RemindersAccess::NotDetermined);
    }

    void withoutAccessNothingIsReadOrWritten()
    {
        Fixture fixture(false);
        // put makes the folder and file directly, without the store.
        fixture.put(u"inbox"_s, u"a.ics"_s, todoFile("a"));
        const ReminderFetch fetch = fetchIncomplete(*fixture.store);
        QVERIFY(fetch.reminders.isEmpty());
        // A fetch without access fails with a message rather than succeeding empty.
        QVERIFY(!fetch.failure.isEmpty());
        QCOMPARE(defaultList(*fixture.store), std::nullopt);
        // The save fails, and the folder keeps only the file put there.
        QVERIFY(save(*fixture.store, RemindersStore::createReminder(fixture.inbox(), u"B"_s)).has_value());
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)), QStringList{u"a.ics"_s});
    }

    // The question is asked once however often the button is pressed while it is open;
    // every request gets the answer.
    void oneQuestionForRequestsWhileItIsOpen()
    {
        Fixture fixture(false);
        std::function<void(bool)> answer;
        // The asker only keeps the reply, so the question stays open until the test answers it.
        fixture.store = std::make_unique<VdirRemindersStore>(fixture.root, u"テスト"_s, fixture.settings,
            [&](const QString &, std::function<void(bool)> reply) { answer = std::move(reply); });
        QObject receiver;
        QList<bool> answers;
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        // Two requests, one question.
        QVERIFY(answer);
        // Taken out of answer, so a second question would show as answer set again.
        const auto asked = std::exchange(answer, nullptr);
        asked(false);
        asked(true); // a second answer to the same question changes nothing
        QVERIFY(!answer);
        // Both requests get the first answer, false.
        QTRY_COMPARE(answers, (QList<bool>{false, false}));
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);

        // Nor does a late answer to it while the next question is open.
        fixture.store->requestAccess(&receiver, [&](bool granted) { answers.append(granted); });
        QVERIFY(answer);
        // A reply to the old question no longer counts.
        asked(true);
        QCOMPARE(fixture.store->access(), RemindersAccess::Refused);
        answer(true);
        // Only the new question's answer decides, and it goes to the third request.
        QTRY_COMPARE(answers, (QList<bool>{false, false, true}));
    }

    void choosesTheDefaultList_data()
    {
        QTest::addColumn<QStringList>("eventLists");
        QTest::addColumn<QStringList>("todoLists");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");

        QTest::newRow("made on first use") << QStringList() << QStringList() << QString() << u"todo"_s;
        // Lists go by name: b-tasks before c-tasks, and a list of events alone does not count
        // while one with to-dos exists.
        QTest::newRow("the first list with to-dos")
            << QStringList{u"a-events"_s} << QStringList{u"c-tasks"_s, u"b-tasks"_s} << QString() << u"b-tasks"_s;
        // With no to-dos anywhere, the first list by name.
        QTest::newRow("the first list when none has to-dos")
            << QStringList{u"b-events"_s, u"a-events"_s} << QStringList() << QString() << u"a-events"_s;
        // A choice kept in the settings stands, even for a list without to-dos.
        QTest::newRow("the one chosen before")
            << QStringList{u"a-events"_s} << QStringList{u"b-tasks"_s} << u"a-events"_s << u"a-events"_s;
        // A kept choice whose folder is gone falls back to the rules above.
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
        // Each to-do list gets one file with a to-do; event lists stay empty folders.
        for (const QString &list : todoLists)
            fixture.put(list, u"a.ics"_s, todoFile(list.toUtf8()));
        if (!preferred.isEmpty())
            fixture.settings.setValue(VdirRemindersStore::defaultListKey, preferred);

        const std::optional<ReminderList> list = defaultList(*fixture.store);
        QVERIFY(list);
        QCOMPARE(list->identifier, expected);
        QCOMPARE(list->folder, fixture.root + u'/' + expected);
        // The choice is written to the settings.
        QCOMPARE(fixture.settings.value(VdirRemindersStore::defaultListKey).toString(), expected);
        // A list made later does not take its place.
        fixture.put(u"0-first"_s, u"a.ics"_s, todoFile("first"));
        // 0-first sorts before every other name, yet does not take the place.
        QCOMPARE(defaultList(*fixture.store)->identifier, expected);
    }

    void listNamesComeFromTheDisplaynameFile()
    {
        Fixture fixture;
        const std::optional<ReminderList> made = defaultList(*fixture.store);
        QVERIFY(made);
        QCOMPARE(made->title, u"リマインダー"_s);
        // The made list's displayname file holds its title in UTF-8.
        QCOMPARE(readAll(made->folder + u"/displayname"_s), u"リマインダー"_s.toUtf8());

        // The title is the first line, with surrounding spaces and the control character dropped.
        writeAll(made->folder + u"/displayname"_s, "  Errands\x07\nsecond line");
        QCOMPARE(defaultList(*fixture.store)->title, u"Errands"_s);
    }

    // Only a folder the user named is asked about; the program's own is not.
    void folderFromTheSetting_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("asks");
        // The reason the status line gives; empty for a usable folder.
        QTest::addColumn<QString>("unavailable");

        // The standard folder is the data folder passed below plus /reminders.
        const QString standard = u"/data/zaz/reminders"_s;
        const QString standardName = u"この端末のリマインダー"_s;
        QTest::newRow("unset") << QVariant() << standard << standardName << false << QString();
        // Spaces around it and a trailing slash are dropped.
        QTest::newRow("absolute") << QVariant(u" /home/me/.calendars/ "_s) << u"/home/me/.calendars"_s
                                  << u"「.calendars」のリマインダー"_s << true << QString();
        // ~ is the home folder and .. is resolved, so cal/.. leaves vdir directly under home.
        QTest::newRow("under home") << QVariant(u"~/cal/../vdir"_s) << QDir::homePath() + u"/vdir"_s
                                    << u"「vdir」のリマインダー"_s << true << QString();
        // A relative path, or a value that is not text, is ignored for the standard folder, which
        // is not asked about.
        QTest::newRow("relative is ignored")
            << QVariant(u"calendars"_s) << standard << standardName << false << QString();
        QTest::newRow("not text") << QVariant(QStringList{u"/a"_s, u"/b"_s}) << standard << standardName << false
                                  << QString();
        // Every subfolder would be a list, and new to-dos would go into one of them.
        const auto refused = [](const QString &setting) {
            return u"「%1」はシステムかホームのフォルダーなので、リマインダーには使えません"_s.arg(setting);
        };
        // The root, system folders, /home, /tmp and the home folder itself, however written, are
        // refused; /etc/../home resolves to /home.
        for (const QString &setting :
            {u"/"_s, u"/bin"_s, u"/usr/share/calendars"_s, u"/home"_s, u"/tmp/"_s, u"/etc/../home"_s, u"~"_s, u"~/"_s})
            QTest::newRow(qPrintable(setting))
                << QVariant(setting) << QString() << u"リマインダー"_s << true << refused(setting);
    }

    void folderFromTheSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, folder);
        QFETCH(QString, displayName);
        QFETCH(bool, asks);
        QFETCH(QString, unavailable);

        MemorySettings settings;
        if (setting.isValid())
            settings.setValue(remindersFolderKey, setting);
        int questions = 0;
        // Every question is counted and answered no.
        const auto store = createVdirRemindersStore(settings, u"/data/zaz"_s, [&](const QString &, auto answer) {
            ++questions;
            answer(false);
        });
        QCOMPARE(store->folder(), folder);
        QCOMPARE(store->displayName(), displayName);
        QCOMPARE(store->asksForAccess(), asks);
        QCOMPARE(store->unavailableReason(), unavailable);
        // A refused folder is never granted, and nobody is asked about it.
        if (asks) {
            QVERIFY(!requestAccess(*store));
            // A usable folder that the user refuses is asked about once; a folder refused for what
            // it is asks nobody.
            QCOMPARE(questions, unavailable.isEmpty() ? 1 : 0);
        }
    }

    // "~" is the home folder of the user database when HOME is unset, never "/".
    void homeWithoutTheVariable()
    {
        const QByteArray home = qgetenv("HOME");
        // HOME is put back on every exit, as the value read before.
        const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
        qunsetenv("HOME");
        MemorySettings settings;
        settings.setValue(remindersFolderKey, u"~/cal"_s);
        const auto store = createVdirRemindersStore(settings, u"/data/zaz"_s, [](const QString &, auto) {});
        // The expected folder comes from homeFolder, the user database's answer; without one the
        // store has no folder and says why.
        if (const std::optional<QString> userHome = homeFolder()) {
            QCOMPARE(store->folder(), *userHome + u"/cal"_s);
        } else {
            QCOMPARE(store->folder(), QString());
            QVERIFY(!store->unavailableReason().isEmpty());
        }
    }

    // Without a home folder there is no store folder: granted or not, no list is made
    // (least of all at the top of the file system).
    void withoutAFolderNothingIsMade()
    {
        MemorySettings settings;
        // No data folder either, so there is no standard folder to fall back on.
        const auto store =
            createVdirRemindersStore(settings, std::nullopt, [](const QString &, auto answer) { answer(true); });
        QCOMPARE(store->folder(), QString());
        QVERIFY(!store->unavailableReason().isEmpty());
        // Even with the user saying yes: no access, no list, and a failed fetch.
        QVERIFY(!requestAccess(*store));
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
        // The answer must not come before the call returns, and must come on the thread that
        // asked.
        fixture.store->fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) {
            ++delivered;
            deliveredOn = QThread::currentThread();
        });
        QCOMPARE(delivered, 0);
        QTRY_COMPARE(delivered, 1);
        // The test's own thread.
        QCOMPARE(deliveredOn, QThread::currentThread());

        fixture.store->fetchIncomplete(std::nullopt, receiver.get(), [&](ReminderFetch) { ++delivered; });
        fixture.store->fetchDefaultList(receiver.get(), [&](std::optional<ReminderList>) { ++delivered; });
        fixture.store->requestAccess(receiver.get(), [&](bool) { ++delivered; });
        // Three requests are still outstanding when the receiver goes.
        receiver.reset();
        fetchIncomplete(*fixture.store); // everything asked before has been answered by now
        // Only the first answer was delivered.
        QCOMPARE(delivered, 1);
    }

    // Closing the store does not wait for a reading under way, however long the list.
    void closingTheStoreStopsReading()
    {
        Fixture fixture;
        // Each costs its time zone's whole budget of changes.
        const QByteArray costly = todoInZone("FREQ=YEARLY;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,"
                                             "19,20,21,22,23,24,25,26,27,28;BYHOUR=0,6,12,18");
        // Thirty such files, each refused as too large once its zone has been expanded.
        for (int i = 0; i < 30; ++i)
            fixture.put(u"inbox"_s, u"%1.ics"_s.arg(i), costly);
        QElapsedTimer timer;
        timer.start();
        // Times one whole reading of the thirty.
        QCOMPARE(fetchIncomplete(*fixture.store).skipped.size(), 30);
        const qint64 wholeReading = timer.elapsed();

        // A new store, whose reading starts over.
        fixture.reopen();
        QObject receiver;
        bool answered = false;
        fixture.store->fetchIncomplete(std::nullopt, &receiver, [&](ReminderFetch) { answered = true; });
        // A tenth of the way into the reading, the store is destroyed.
        QTest::qWait(int(wholeReading / 10));
        timer.restart();
        fixture.store.reset();
        // Destroying it must take under half a whole reading.
        QVERIFY2(timer.elapsed() < wholeReading / 2,
            qPrintable(u"closed in %1 ms, a whole reading takes %2 ms"_s.arg(timer.elapsed()).arg(wholeReading)));
        // Any answer queued by then would be delivered here; there must be none.
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    // A store closed with work outstanding finishes it first: nothing saved is lost.
    void closingTheStoreFinishesItsWork()
    {
        Fixture fixture;
        QObject receiver;
        bool answered = false;
        // The save is queued and the store destroyed at once.
        fixture.store->save(RemindersStore::createReminder(fixture.inbox(), u"A"_s), &receiver,
            [&](const WriteResult &) { answered = true; });
        fixture.store.reset();
        QCoreApplication::processEvents();
        // The answer is not delivered, though the receiver lives.
        QVERIFY(!answered);
        // Yet the file is written.
        QCOMPARE(filesIn(fixture.list(u"inbox"_s)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVdirRemindersStore)
#include "test_vdir_reminders_store.moc"
