/*
 * Checks that CompanionClock maps a moment to a greeting, a motion and a day key by local hour
 * bands, and that each CompanionEvent factory yields the expected message, motion and durations.
 * Every check is a data-driven Qt test: a _data slot builds rows and its partner slot fetches and
 * compares them. initTestCase runs before any data slot and pins the process time zone, so every
 * row built from a local time, and every UTC row converted to local, lands on the same hour
 * wherever the tests run. Events tied to the clock, such as the greeting and summoned events, are
 * created in the data slot and read later with an explicit moment, while the fixed events need
 * none.
 */
#include "companion/companion_clock.h"
#include "companion/companion_event.h"

#include <QtTest>

#include <ctime>

using namespace zaz;

using std::chrono::seconds;
using OptionalSeconds = std::optional<seconds>;

// Registers both types with Qt's meta-type system, which QTest::addColumn and QFETCH need to carry
// optional durations and whole events as column values.
Q_DECLARE_METATYPE(OptionalSeconds)
Q_DECLARE_METATYPE(CompanionEvent)

namespace {

// The date is fixed and no time spec is given, so the result is in local time, meaning the zone
// set in initTestCase; only the hour and minute vary between rows.
QDateTime localAt(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute));
}

// Expected greeting texts, one per hour band, shared by the band rows and the clock-event rows
// below; the names follow the bands that hourBands_data assigns them to.
const QString night = QStringLiteral("夜だね。無理しないでね。");
const QString morning = QStringLiteral("おはよう。今日もひとつずつ。");
const QString noon = QStringLiteral("お昼だよ。ちゃんと食べた？");
const QString afternoon = QStringLiteral("午後もぼちぼちいこう。");
const QString evening = QStringLiteral("夕方だね。今日はどこまで？");
const QString lateMorning = QStringLiteral("こんにちは。調子はどう？");

} // namespace

class TestCompanionEvent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A fixed zone 9 hours east of UTC, without daylight saving, so the local
        // hour and day below do not depend on where the tests run.
        qputenv("TZ", "JST-9");
        // tzset makes the C library re-read TZ, so local-time conversions later in this process
        // use the new zone rather than one read before the environment changed.
        tzset();
    }

    // Each band is probed at its first and last minute, so a boundary off by one fails exactly one
    // row of a pair, for example 04:59 is still night and 05:00 is morning. The greeting and
    // motion bands differ: the afternoon greeting covers 14:00 to 16:59, while the motion is snack
    // only from 15:00 to 15:59.
    void hourBands_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("motion");
        QTest::newRow("00:00") << localAt(0, 0) << night << "night";
        QTest::newRow("04:59") << localAt(4, 59) << night << "night";
        QTest::newRow("05:00") << localAt(5, 0) << morning << "morning";
        QTest::newRow("09:59") << localAt(9, 59) << morning << "morning";
        QTest::newRow("10:00") << localAt(10, 0) << lateMorning << "day";
        QTest::newRow("11:59") << localAt(11, 59) << lateMorning << "day";
        QTest::newRow("12:00") << localAt(12, 0) << noon << "lunch";
        QTest::newRow("13:59") << localAt(13, 59) << noon << "lunch";
        QTest::newRow("14:00") << localAt(14, 0) << afternoon << "day";
        QTest::newRow("14:59") << localAt(14, 59) << afternoon << "day";
        QTest::newRow("15:00") << localAt(15, 0) << afternoon << "snack";
        QTest::newRow("15:59") << localAt(15, 59) << afternoon << "snack";
        QTest::newRow("16:00") << localAt(16, 0) << afternoon << "day";
        QTest::newRow("16:59") << localAt(16, 59) << afternoon << "day";
        QTest::newRow("17:00") << localAt(17, 0) << evening << "evening";
        QTest::newRow("19:59") << localAt(19, 59) << evening << "evening";
        QTest::newRow("20:00") << localAt(20, 0) << night << "night";
        QTest::newRow("23:59") << localAt(23, 59) << night << "night";
        // 20:30 UTC is 05:30 the next morning in the local zone.
        QTest::newRow("UTC moment counts in local time")
            << QDateTime(QDate(2026, 3, 4), QTime(20, 30), Qt::UTC) << morning << "morning";
    }
    // Both clock functions are compared on the same moment, so a row fails if either the text or
    // the motion band is wrong.
    void hourBands()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, greeting);
        QFETCH(QString, motion);
        QCOMPARE(CompanionClock::greeting(at), greeting);
        QCOMPARE(CompanionClock::motion(at), motion);
    }

    void dayKeyIsTheLocalDay_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("key");
        // March 5th has a one-digit month and day, so the key must carry leading zeros to equal
        // 2026-03-05.
        QTest::newRow("zero padded") << localAt(23, 59) << "2026-03-05";
        // 15:00 UTC on December 31st plus nine hours is 00:00 local time, so the key rolls over
        // both the day and the year.
        QTest::newRow("UTC evening is the next local day")
            << QDateTime(QDate(2026, 12, 31), QTime(15, 0), Qt::UTC) << "2027-01-01";
    }
    void dayKeyIsTheLocalDay()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, key);
        QCOMPARE(CompanionClock::dayKey(at), key);
    }

    // At 10 or below, negatives included, the milestone gets the almost-done text and the
    // idle-cheerful motion; from 11 up it gets the halfway text and the day motion.
    void focusMilestoneSplitsBelowEleven_data()
    {
        QTest::addColumn<int>("percentLeft");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("motion");
        const QString almost = QStringLiteral("あと少し。");
        const QString half = QStringLiteral("半分きたよ。いい調子。");
        QTest::newRow("10") << 10 << almost << "idle-cheerful";
        QTest::newRow("negative") << -3 << almost << "idle-cheerful";
        QTest::newRow("11") << 11 << half << "day";
        QTest::newRow("50") << 50 << half << "day";
    }
    void focusMilestoneSplitsBelowEleven()
    {
        QFETCH(int, percentLeft);
        QFETCH(QString, message);
        QFETCH(QString, motion);
        const auto event = CompanionEvent::focusMilestone(percentLeft);
        QCOMPARE(event.message(), message);
        QCOMPARE(event.motion(), motion);
        // A milestone carries no duration at all, which is an empty optional and not zero seconds.
        QVERIFY(!event.duration());
    }

    // The title is placed between corner brackets exactly as given, with no trimming or escaping:
    // an empty title leaves the brackets empty, and outer spaces and inner brackets survive.
    void reminderTextKeepsTheTitleAsGiven_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "薬を飲む"
                               << "「薬を飲む」の時間だよ。";
        QTest::newRow("empty") << ""
                               << "「」の時間だよ。";
        QTest::newRow("spaces and brackets kept") << " 「a」 "
                                                  << "「 「a」 」の時間だよ。";
    }
    void reminderTextKeepsTheTitleAsGiven()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        const auto event = CompanionEvent::reminderDue(title);
        QCOMPARE(event.message(), message);
        QCOMPARE(event.motion(), QStringLiteral("idle-cheerful"));
        // Every reminder carries a 15-second duration, whatever its title.
        QCOMPARE(event.duration(), OptionalSeconds(seconds(15)));
    }

    // These events do not depend on the clock. The duration column tells "none" (an empty
    // optional) apart from "zero": the cancel event has an empty message and zero seconds, and the
    // fixed-event rows expect it to hide at once.
    void fixedEvents_data()
    {
        QTest::addColumn<CompanionEvent>("event");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("motion");
        QTest::addColumn<OptionalSeconds>("duration");
        QTest::newRow("started") << CompanionEvent::focusStarted() << "ここで見守ってるね。"
                                 << "idle-standard" << OptionalSeconds();
        QTest::newRow("paused") << CompanionEvent::focusPaused() << "ひと息入れても大丈夫。"
                                << "idle-sleepy" << OptionalSeconds();
        QTest::newRow("resumed") << CompanionEvent::focusResumed() << "また一緒にやろう。"
                                 << "idle-standard" << OptionalSeconds();
        QTest::newRow("cancelled hides at once") << CompanionEvent::focusCancelled() << ""
                                                 << "default" << OptionalSeconds(seconds(0));
        QTest::newRow("finished") << CompanionEvent::focusFinished() << "おつかれさま。ひと息つこう。"
                                  << "snack" << OptionalSeconds(seconds(12));
    }
    void fixedEvents()
    {
        QFETCH(CompanionEvent, event);
        QFETCH(QString, message);
        QFETCH(QString, motion);
        QFETCH(OptionalSeconds, duration);
        QCOMPARE(event.message(), message);
        QCOMPARE(event.motion(), motion);
        // Comparing optionals checks presence as well as value, so seconds(0) and an empty
        // optional do not match.
        QCOMPARE(event.duration(), duration);
    }

    // The events are created here but read later with the row's moment, which shows that text and
    // motion are chosen when read and not when created. A greeting at 15:10 gets the afternoon
    // text and the snack motion. The summoned text stays fixed while its motion follows the hour.
    void clockEventsFollowTheMomentOfReading_data()
    {
        QTest::addColumn<CompanionEvent>("event");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("motion");
        QTest::addColumn<OptionalSeconds>("duration");
        QTest::newRow("greeting at 15:10")
            << CompanionEvent::greeting() << localAt(15, 10) << afternoon << "snack" << OptionalSeconds(seconds(8));
        QTest::newRow("greeting at 04:59")
            << CompanionEvent::greeting() << localAt(4, 59) << night << "night" << OptionalSeconds(seconds(8));
        QTest::newRow("summoned at 07:00") << CompanionEvent::summoned() << localAt(7, 0) << "呼んだ？ ここにいるよ。"
                                           << "morning" << OptionalSeconds(seconds(10));
        QTest::newRow("summoned at 12:30") << CompanionEvent::summoned() << localAt(12, 30) << "呼んだ？ ここにいるよ。"
                                           << "lunch" << OptionalSeconds(seconds(10));
    }
    void clockEventsFollowTheMomentOfReading()
    {
        QFETCH(CompanionEvent, event);
        QFETCH(QDateTime, now);
        QFETCH(QString, message);
        QFETCH(QString, motion);
        QFETCH(OptionalSeconds, duration);
        QCOMPARE(event.message(now), message);
        QCOMPARE(event.motion(now), motion);
        QCOMPARE(event.duration(), duration);
    }

    // The bubble time is 6 s for every event, whatever its duration: a reminder lasts 15 s and
    // cancel lasts 0 s, yet both report 6.
    void everyTextStaysSixSeconds()
    {
        for (const auto &event : {CompanionEvent::focusMilestone(50), CompanionEvent::reminderDue(QStringLiteral("x")),
                 CompanionEvent::greeting(), CompanionEvent::focusStarted(), CompanionEvent::focusPaused(),
                 CompanionEvent::focusResumed(), CompanionEvent::focusCancelled(), CompanionEvent::focusFinished(),
                 CompanionEvent::summoned()})
            QCOMPARE(event.bubbleSeconds(), seconds(6));
    }
};

// Creates a QCoreApplication only; none of these checks needs a GUI.
QTEST_GUILESS_MAIN(TestCompanionEvent)
#include "test_companion_event.moc"
