#include "companion/window_slide.h"
#include "tests/support/manual_time.h"

#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

const QEasingCurve linear(QEasingCurve::Linear);

} // namespace

class TestWindowSlide : public QObject {
    Q_OBJECT
private:
    struct Fixture {
        Fixture()
        {
            window.move(1000, 500);
            slide.onFinished = [this] { ++finished; };
        }
        ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
        QWidget window;
        WindowSlide slide{window, time};
        int finished = 0;
    };

private slots:
    void followsTheCurveAndEndsOnTime_data()
    {
        QTest::addColumn<QEasingCurve>("curve");
        QTest::addColumn<int>("atHalfTime"); // x after 200 of 400 ms, from 1000 towards 600
        QTest::newRow("linear") << linear << 800;
        // Ease-out runs ahead early on, ease-in lags behind.
        QTest::newRow("ease out") << QEasingCurve(QEasingCurve::OutCubic) << 650;
        QTest::newRow("ease in") << QEasingCurve(QEasingCurve::InCubic) << 950;
    }
    void followsTheCurveAndEndsOnTime()
    {
        QFETCH(QEasingCurve, curve);
        QFETCH(int, atHalfTime);
        Fixture f;
        f.slide.start({600, 500}, 400ms, curve);
        QVERIFY(f.slide.isRunning());
        f.time.advance(200ms);
        // The frame at 192 ms moved it; the position follows the clock, not a frame count.
        QCOMPARE(f.window.pos(), QPoint(qRound(1000 - 400 * curve.valueForProgress(192 / 400.0)), 500));
        QVERIFY(qAbs(f.window.x() - atHalfTime) <= 20);
        f.time.advance(199ms);
        QCOMPARE(f.finished, 0);
        f.time.advance(1ms);
        QCOMPARE(f.window.pos(), QPoint(600, 500));
        QCOMPARE(f.finished, 1);
        QVERIFY(!f.slide.isRunning());
        // The frame timer is gone: a finished slide costs nothing.
        QCOMPARE(f.time.activeTimers(), 0);
    }

    void aLateFrameJumpsToWhereTheClockSays()
    {
        Fixture f;
        f.slide.start({600, 500}, 400ms, linear);
        // One frame after a long stall (a busy event loop) lands at the end at once.
        f.time.advance(1s);
        QCOMPARE(f.window.pos(), QPoint(600, 500));
        QCOMPARE(f.finished, 1);
    }

    void stoppingLeavesTheWindowWhereItIs()
    {
        Fixture f;
        f.slide.start({600, 500}, 400ms, linear);
        f.time.advance(100ms);
        const QPoint stoppedAt = f.window.pos();
        f.slide.stop();
        f.time.advance(1s);
        QCOMPARE(f.window.pos(), stoppedAt);
        QCOMPARE(f.finished, 0);
        QVERIFY(!f.slide.isRunning());
    }

    void aNewSlideStartsFromWhereTheWindowIs()
    {
        Fixture f;
        f.slide.start({600, 500}, 400ms, linear);
        f.time.advance(96ms); // a quarter of the way: x 904
        QCOMPARE(f.window.x(), 904);
        f.slide.start({1000, 500}, 300ms, linear);
        f.time.advance(144ms);
        QCOMPARE(f.window.x(), 950);
        f.time.advance(156ms);
        QCOMPARE(f.window.pos(), QPoint(1000, 500));
        // Only the second slide reached its end.
        QCOMPARE(f.finished, 1);
    }
};

QTEST_MAIN(TestWindowSlide)
#include "test_window_slide.moc"
