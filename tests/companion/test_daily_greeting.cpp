/*
 * Checks that DailyGreeting greets at most once per local day, keeping the last greeted day as an
 * ISO date string in settings. Each Launch stands for one program start: it shares a
 * MemorySettings with other launches, has its own ManualTime, and counts calls to onGreet. The
 * greeting fires only after a delay on the launch's clock, but the day is stored when the check
 * runs, so a second launch within that delay sees the day and stays silent.
 */
#include "companion/daily_greeting.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// The same key DailyGreeting reads and writes; the tests seed it and read it back directly.
const QString dayKey = QStringLiteral("companionLastGreetingDay");

// One launch: a greeting over the shared settings, with its own clock.
struct Launch {
    // time is declared before greeting, so it is constructed first and the greeting is given a
    // clock that already exists; reordering the members would pass an unbuilt clock.
    Launch(MemorySettings &settings, QDateTime at) : time(std::move(at)), greeting(settings, time)
    {
        // The callback is installed before greetIfFirstToday, so it is in place when the delayed
        // greeting fires.
        greeting.onGreet = [this] { ++greeted; };
        greeting.greetIfFirstToday();
    }
    ManualTime time;
    DailyGreeting greeting;
    int greeted = 0;
};

} // namespace

// Runs in Asia/Tokyo time (nine hours ahead of UTC), as every test does.
class TestDailyGreeting : public QObject {
    Q_OBJECT
private slots:
    // Any stored value other than today's local date leads to a greeting, including a later date,
    // a non-string value and text that is not a date.
    void greetsOnTheFirstLaunchOfALocalDay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("greets");
        const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));
        QTest::newRow("never greeted") << QVariant() << morning << true;
        QTest::newRow("greeted today") << QVariant("2026-03-05") << morning << false;
        QTest::newRow("greeted yesterday") << QVariant("2026-03-04") << morning << true;
        QTest::newRow("greeted today, late at night")
            << QVariant("2026-03-05") << QDateTime(QDate(2026, 3, 5), QTime(23, 59)) << false;
        QTest::newRow("just after local midnight")
            << QVariant("2026-03-05") << QDateTime(QDate(2026, 3, 6), QTime(0, 1)) << true;
        // 08:00 in Tokyo is still the day before in UTC: the day is the local one.
        QTest::newRow("local day ahead of UTC")
            << QVariant("2026-03-05") << QDateTime(QDate(2026, 3, 6), QTime(8, 0)) << true;
        QTest::newRow("a day in the future") << QVariant("2026-03-09") << morning << true;
        QTest::newRow("not text") << QVariant(20260305) << morning << true;
        QTest::newRow("other text") << QVariant("yesterday") << morning << true;
    }
    void greetsOnTheFirstLaunchOfALocalDay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, at);
        QFETCH(bool, greets);
        MemorySettings settings;
        if (stored.isValid())
            settings.setValue(dayKey, stored);
        Launch launch(settings, at);
        // An hour is far past the greeting delay, so any pending greeting has fired by the
        // compare.
        launch.time.advance(1h);
        QCOMPARE(launch.greeted, greets ? 1 : 0);
        // The day greeted, as a local date.
        QCOMPARE(settings.value(dayKey), greets ? QVariant(at.date().toString(Qt::ISODate)) : stored);
    }

    // The delay is 600 ms: at 599 ms nothing has fired and 1 ms more fires it once. The day is
    // already stored right after construction, before the greeting.
    void greetsAfterTheDelayWithTheDayStoredFirst()
    {
        MemorySettings settings;
        Launch launch(settings, QDateTime(QDate(2026, 3, 5), QTime(8, 15)));
        QCOMPARE(settings.value(dayKey), QVariant("2026-03-05"));
        launch.time.advance(599ms);
        QCOMPARE(launch.greeted, 0);
        launch.time.advance(1ms);
        QCOMPARE(launch.greeted, 1);
    }

    void greetsOncePerDayAcrossLaunches()
    {
        MemorySettings settings;
        const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));
        Launch first(settings, morning);
        // A second launch within the delay, and one later that day.
        Launch second(settings, morning.addMSecs(100));
        Launch evening(settings, morning.addSecs(10 * 3600));
        // All three launches exist before any clock advances; the second and evening launches
        // start after the first has stored the day, so only the first launch's timer greets.
        for (Launch *launch : {&first, &second, &evening})
            launch->time.advance(1s);
        QCOMPARE(first.greeted, 1);
        QCOMPARE(second.greeted, 0);
        QCOMPARE(evening.greeted, 0);
    }
};

QTEST_GUILESS_MAIN(TestDailyGreeting)
#include "test_daily_greeting.moc"
