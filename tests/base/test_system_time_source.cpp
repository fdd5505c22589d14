/*
 * Runs SystemTimeSource's timers on Qt's real event loop and checks how often they fire, that
 * cancel silences them, that a callback may restart or destroy its own timer, and that the steady
 * clock advances. QTRY_COMPARE spins the loop until the value matches or it times out, so the
 * short intervals only need to elapse.
 */
#include "base/system_time_source.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

// The real timers on Qt's event loop, with intervals of a few milliseconds.
class TestSystemTimeSource : public QObject {
    Q_OBJECT
private slots:
    void aOneShotTimerFiresOnce()
    {
        SystemTimeSource time;
        auto timer = time.oneShotTimer();
        int fired = 0;
        timer->start(5ms, [&] { ++fired; });
        QVERIFY(timer->isActive());
        QTRY_COMPARE(fired, 1);
        QVERIFY(!timer->isActive());
        // The extra wait gives a one-shot that was wrongly re-armed time to fire a second time.
        QTest::qWait(30);
        QCOMPARE(fired, 1);
    }

    void aOneShotTimerCanRestartItselfFromItsCallback()
    {
        SystemTimeSource time;
        auto timer = time.oneShotTimer();
        int fired = 0;
        // Holding the callback in a std::function that captures itself by reference lets it pass
        // itself back to start.
        std::function<void()> again = [&] {
            if (++fired < 3)
                timer->start(2ms, again);
        };
        timer->start(2ms, again);
        QTRY_COMPARE(fired, 3);
        QVERIFY(!timer->isActive());
    }

    void aRepeatingTimerFiresUntilCancelled()
    {
        SystemTimeSource time;
        auto timer = time.repeatingTimer();
        int fired = 0;
        timer->start(2ms, [&] {
            if (++fired == 3)
                timer->cancel();
        });
        QTRY_COMPARE(fired, 3);
        QVERIFY(!timer->isActive());
        QTest::qWait(20);
        QCOMPARE(fired, 3);
    }

    void aTimerDestroyedByItsOwnCallbackIsSafe()
    {
        SystemTimeSource time;
        auto timer = time.repeatingTimer();
        int fired = 0;
        timer->start(2ms, [&] {
            ++fired;
            // Destroys the timer while its own callback is still running.
            timer.reset();
        });
        QTRY_COMPARE(fired, 1);
        QVERIFY(!timer);
    }

    void cancelledTimersStaySilent()
    {
        SystemTimeSource time;
        auto once = time.oneShotTimer();
        auto repeating = time.repeatingTimer();
        int fired = 0;
        once->start(2ms, [&] { ++fired; });
        repeating->start(2ms, [&] { ++fired; });
        // Both timers are cancelled before the event loop ever runs, so neither interval can
        // elapse.
        once->cancel();
        repeating->cancel();
        QTest::qWait(20);
        QCOMPARE(fired, 0);
    }

    void theSteadyClockMovesForward()
    {
        SystemTimeSource time;
        const auto before = time.steadyTime();
        QTest::qWait(10);
        QVERIFY(time.steadyTime() - before >= 10ms);
    }
};

QTEST_GUILESS_MAIN(TestSystemTimeSource)
#include "test_system_time_source.moc"
