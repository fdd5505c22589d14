/*
 * Tests the focus countdown by driving it with a clock moved by hand and recording everything it
 * tells its view and its listeners. Each test builds a Fixture, which wires a FocusCountdown to a
 * RecordingView, a SleepingTime clock and two callbacks. Those callbacks log each event's name,
 * the seconds left when it went out, and every remaining-seconds report. run() turns the words of
 * a data-table row into toggles, resets, preset changes and waits. SleepingTime can also move the
 * wall clock alone, so tests can check that the count catches up with real time after the machine
 * sleeps.
 */
#include "dashboard/focus/focus_countdown.h"
#include "dashboard/focus/focus_settings.h"
#include "tests/support/manual_time.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

using Remaining = std::optional<qint64>;

// Maps each event to a short name so recorded sequences compare as string lists; milestones carry
// percentLeft, giving "milestone 50" and "milestone 10", and any kind outside the focus set reads
// "other" in a failed comparison.
QString nameOf(const CompanionEvent &event)
{
    switch (event.kind()) {
    case CompanionEvent::Kind::focusMilestone:
        return QStringLiteral("milestone %1").arg(event.percentLeft());
    case CompanionEvent::Kind::focusStarted:
        return QStringLiteral("started");
    case CompanionEvent::Kind::focusPaused:
        return QStringLiteral("paused");
    case CompanionEvent::Kind::focusResumed:
        return QStringLiteral("resumed");
    case CompanionEvent::Kind::focusCancelled:
        return QStringLiteral("cancelled");
    case CompanionEvent::Kind::focusFinished:
        return QStringLiteral("finished");
    default:
        return QStringLiteral("other");
    }
}

// Keeps the last display text, button title and room spot, every spoken line, and counts of beeps
// and hides, so a test reads what the countdown last told its view.
class RecordingView : public FocusCountdown::View {
public:
    void showRemaining(qint64 seconds) override { display = focusClockText(seconds); }
    void showFinished() override { display = QStringLiteral("完了 (accent)"); }
    void setButtonTitle(const QString &title) override { button = title; }
    void playEndSound() override { ++beeps; }
    void roomSay(const QString &text) override { said << text; }
    void roomMove(const QString &to) override { spot = to; }
    void hideWindow() override { ++hides; }

    QString display;
    QString button;
    int beeps = 0;
    QStringList said;
    // Starts at "idle" so a row in which the room never moves still compares as idle.
    QString spot = QStringLiteral("idle");
    int hides = 0;
};

// Time moved by hand whose wall clock can also jump ahead alone, as when the machine
// sleeps and no timer fires.
class SleepingTime final : public TimeSource {
public:
    explicit SleepingTime(QDateTime start) : m_manual(std::move(start)) { }
    // The slept offset is added only here; steadyTime and both timer kinds come straight from the
    // manual clock, so a sleep shifts now() while timers and steady time stay where they were.
    QDateTime now() const override { return m_manual.now().addMSecs(slept.count()); }
    std::chrono::milliseconds steadyTime() const override { return m_manual.steadyTime(); }
    std::unique_ptr<Timer> oneShotTimer() override { return m_manual.oneShotTimer(); }
    std::unique_ptr<Timer> repeatingTimer() override { return m_manual.repeatingTimer(); }
    void advance(std::chrono::milliseconds by) { m_manual.advance(by); }

    std::chrono::milliseconds slept{0};

private:
    ManualTime m_manual;
};

// A countdown on a clock moved by hand.
struct Fixture {
    // Scale 1 gives 1500 s for preset 0 and 3000 s for preset 1, as the tests below show.
    // countdown is declared after time and view, so both are constructed before its constructor
    // receives them.
    explicit Fixture(double scale = 1.0)
        : time(QDateTime(QDate(2026, 3, 5), QTime(10, 0))), countdown(view, scale, time)
    {
        countdown.setOnFocusEvent([this](const CompanionEvent &event) {
            events << nameOf(event);
            // seconds() is read inside the callback, so this records the count at the moment each
            // event goes out, e.g. 764 for half-way.
            secondsAtEvent << countdown.seconds();
        });
        // Every remaining count the countdown reports, with nullopt when it stops reporting at a
        // finish or reset.
        countdown.onFocusRemaining = [this](Remaining seconds) { remaining << seconds; };
    }
    void wait(std::chrono::milliseconds by) { time.advance(by); }
    // Moves only the wall clock; the countdown sees the jump at its next tick, which comes with
    // the next wait.
    void sleep(std::chrono::milliseconds by) { time.slept += by; }

    // "toggle", "reset", "preset N", "wait MS": one step of a table row.
    void run(const QString &step)
    {
        // Only preset and wait read words[1]; every step takes at most one argument.
        const QStringList words = step.split(u' ');
        if (words[0] == u"toggle")
            countdown.toggle();
        else if (words[0] == u"reset")
            countdown.reset();
        else if (words[0] == u"preset")
            countdown.changePreset(words[1].toInt());
        else if (words[0] == u"wait")
            wait(std::chrono::milliseconds(words[1].toLongLong()));
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    SleepingTime time;
    RecordingView view;
    FocusCountdown countdown;
    QStringList events;
    QList<qint64> secondsAtEvent;
    QList<Remaining> remaining;
};

} // namespace

// Needed so QTest::addColumn can hold State values in the data tables.
Q_DECLARE_METATYPE(FocusCountdown::State)

class TestFocusCountdown : public QObject {
    Q_OBJECT
private slots:
    void readyAtTheScaledLength()
    {
        // Scale 0.01 turns 1500 s into 15 s, shown as 00:15; nothing is reported before a start.
        Fixture fixture(0.01);
        QCOMPARE(fixture.countdown.state(), FocusCountdown::State::ready);
        QCOMPARE(fixture.countdown.seconds(), 15);
        QCOMPARE(fixture.view.display, QString("00:15"));
        QCOMPARE(fixture.view.button, QString("開始"));
        QVERIFY(fixture.remaining.isEmpty());
    }

    // Every transition of the four states, with what each emits.
    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<FocusCountdown::State>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("events");
        using S = FocusCountdown::State;
        const QStringList full{"started", "milestone 50", "milestone 10", "finished"};
        // Columns per row: steps, final state, button title, seconds left, events in order.
        QTest::newRow("ready, start") << QStringList{"toggle"} << S::running << "一時停止" << qint64(1500)
                                      << QStringList{"started"};
        // 10000 ms takes 10 s off 1500, leaving 1490; the pause keeps that count.
        QTest::newRow("running, pause") << QStringList{"toggle", "wait 10000", "toggle"} << S::paused << "再開"
                                        << qint64(1490) << QStringList{"started", "paused"};
        QTest::newRow("paused, resume") << QStringList{"toggle", "wait 10000", "toggle", "wait 5000", "toggle"}
                                        << S::running << "一時停止" << qint64(1490)
                                        << QStringList{"started", "paused", "resumed"};
        // 1500000 ms is exactly the 1500 s length, so all four events go out.
        QTest::newRow("running, runs out")
            << QStringList{"toggle", "wait 1500000"} << S::finished << "もう一度" << qint64(0) << full;
        QTest::newRow("finished, again in full") << QStringList{"toggle", "wait 1500000", "toggle"} << S::running
                                                 << "一時停止" << qint64(1500) << full + QStringList{"started"};
        QTest::newRow("running, reset") << QStringList{"toggle", "wait 10000", "reset"} << S::ready << "開始"
                                        << qint64(1500) << QStringList{"started", "cancelled"};
        QTest::newRow("paused, reset") << QStringList{"toggle", "wait 10000", "toggle", "reset"} << S::ready << "開始"
                                       << qint64(1500) << QStringList{"started", "paused", "cancelled"};
        QTest::newRow("finished, reset") << QStringList{"toggle", "wait 1500000", "reset"} << S::ready << "開始"
                                         << qint64(1500) << full + QStringList{"cancelled"};
        QTest::newRow("ready, reset") << QStringList{"reset"} << S::ready << "開始" << qint64(1500) << QStringList{};
        // Preset 1 doubles the length to 3000 s; when running, the change also cancels back to
        // ready.
        QTest::newRow("ready, longer preset")
            << QStringList{"preset 1"} << S::ready << "開始" << qint64(3000) << QStringList{};
        QTest::newRow("running, longer preset") << QStringList{"toggle", "wait 10000", "preset 1"} << S::ready << "開始"
                                                << qint64(3000) << QStringList{"started", "cancelled"};
        QTest::newRow("paused, back to the short preset")
            << QStringList{"preset 1", "toggle", "wait 10000", "toggle", "preset 0"} << S::ready << "開始"
            << qint64(1500) << QStringList{"started", "paused", "cancelled"};
        // Within the first second nothing has been counted off: the next start is a full one.
        QTest::newRow("paused within the first second") << QStringList{"toggle", "wait 400", "toggle"} << S::ready
                                                        << "再開" << qint64(1500) << QStringList{"started", "paused"};
        // After a pause inside the first second the state is ready though the button reads 再開, so
        // the next toggle sends started, not resumed.
        QTest::newRow("started again after such a pause")
            << QStringList{"toggle", "wait 400", "toggle", "toggle"} << S::running << "一時停止" << qint64(1500)
            << QStringList{"started", "paused", "started"};
    }
    // Each row runs on a fresh fixture, so rows share no state.
    void transitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(FocusCountdown::State, state);
        QFETCH(QString, button);
        QFETCH(qint64, seconds);
        QFETCH(QStringList, events);
        Fixture fixture;
        for (const QString &step : steps)
            fixture.run(step);
        QCOMPARE(fixture.countdown.state(), state);
        QCOMPARE(fixture.view.button, button);
        QCOMPARE(fixture.countdown.seconds(), seconds);
        QCOMPARE(fixture.events, events);
    }

    // Half-way when 764 of 1500 seconds are left, the last tenth at 164, each once; every
    // second shown is reported, then nothing at the end.
    void aWholeCountdown()
    {
        Fixture fixture;
        fixture.countdown.toggle();
        // At 1499 s one second is still left, so no end sound yet.
        fixture.wait(1499s);
        QCOMPARE(fixture.view.beeps, 0);
        fixture.wait(1s);
        QCOMPARE(fixture.events, (QStringList{"started", "milestone 50", "milestone 10", "finished"}));
        // Started at 1500, half-way at 764, last tenth at 164, finished at 0.
        QCOMPARE(fixture.secondsAtEvent, (QList<qint64>{1500, 764, 164, 0}));
        QCOMPARE(fixture.view.beeps, 1);
        QCOMPARE(fixture.view.display, QString("完了 (accent)"));
        QList<Remaining> expected;
        // One report per tick from 1499 down to 0, 1500 in all, then a final nullopt.
        for (qint64 left = 1499; left >= 0; --left)
            expected << left;
        expected << std::nullopt;
        QCOMPARE(fixture.remaining, expected);
        // Ten more seconds after the end produce neither a beep nor an event.
        fixture.wait(10s);
        QCOMPARE(fixture.view.beeps, 1);
        QCOMPARE(fixture.events.size(), 4);
    }

    // The count follows the wall clock: after a sleep the next tick catches up at once.
    void afterASleep_data()
    {
        QTest::addColumn<int>("sleptSeconds");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<qint64>("seconds");
        // 1000 s left, 900 slept, then 0.5 s waited: 99.5 s rounds up to 100, and one tick crosses
        // both milestones in order.
        QTest::newRow("to 100 of 1500 left: both milestones, half-way first")
            << 900 << QStringList{"milestone 50", "milestone 10"} << qint64(100);
        QTest::newRow("to 500 left: half-way only") << 500 << QStringList{"milestone 50"} << qint64(500);
        QTest::newRow("past the end: neither, finished") << 1000 << QStringList{"finished"} << qint64(0);
        // However long the sleep, the count stops at 0 and finished goes out once, with neither
        // milestone.
        QTest::newRow("days past the end") << 3 * 86400 << QStringList{"finished"} << qint64(0);
    }
    void afterASleep()
    {
        QFETCH(int, sleptSeconds);
        QFETCH(QStringList, events);
        QFETCH(qint64, seconds);
        Fixture fixture;
        fixture.countdown.toggle();
        // 500 s in leaves 1000; events are cleared so only the catch-up tick's events are
        // compared.
        fixture.wait(500s);
        QCOMPARE(fixture.countdown.seconds(), 1000);
        fixture.events.clear();
        fixture.sleep(std::chrono::seconds(sleptSeconds));
        fixture.wait(500ms);
        QCOMPARE(fixture.events, events);
        QCOMPARE(fixture.countdown.seconds(), seconds);
    }

    void milestonesGoOutOncePerCountdown()
    {
        Fixture fixture;
        fixture.countdown.toggle();
        // 800 s leaves 700, past half-way; the pause and resume that follow do not send it again.
        fixture.wait(800s);
        fixture.countdown.toggle();
        fixture.countdown.toggle();
        fixture.wait(10s);
        QCOMPARE(fixture.events, (QStringList{"started", "milestone 50", "paused", "resumed"}));
        fixture.countdown.reset();
        fixture.countdown.toggle();
        fixture.wait(800s);
        // mid(4) skips the first four events; after a reset and a new start, half-way goes out
        // again.
        QCOMPARE(fixture.events.mid(4), (QStringList{"cancelled", "started", "milestone 50"}));
    }

    void theRoomFollows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QString>("lastWords");
        QTest::newRow("start") << QStringList{"toggle"} << "desk"
                               << "ここで見守ってるね。";
        // 740 s leaves 760, already past the half-way point at 764.
        QTest::newRow("half-way") << QStringList{"toggle", "wait 740000"} << "desk"
                                  << "半分きたよ。いい調子。";
        // 1340 s leaves 160, past the last tenth at 164.
        QTest::newRow("last tenth") << QStringList{"toggle", "wait 1340000"} << "desk"
                                    << "あと少し。";
        QTest::newRow("pause") << QStringList{"toggle", "wait 5000", "toggle"} << "sofa"
                               << "ひと息入れても大丈夫。";
        QTest::newRow("resume") << QStringList{"toggle", "wait 5000", "toggle", "toggle"} << "desk"
                                << "また一緒にやろう。";
        QTest::newRow("reset") << QStringList{"toggle", "reset"} << "idle"
                               << "少しだけ、一緒に集中しよう。";
        QTest::newRow("reset when ready: no move") << QStringList{"reset"} << "idle"
                                                   << "少しだけ、一緒に集中しよう。";
        QTest::newRow("finish") << QStringList{"toggle", "wait 1500000"} << "sofa"
                                << "おつかれさま。ひと息つこう。";
    }
    void theRoomFollows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, spot);
        QFETCH(QString, lastWords);
        Fixture fixture;
        for (const QString &step : steps)
            fixture.run(step);
        QCOMPARE(fixture.view.spot, spot);
        // said.last() is the most recent line, so each row checks what was said after its last
        // step.
        QCOMPARE(fixture.view.said.last(), lastWords);
    }

    // The window steps aside 1.2 s after each start or resume, if running then. Each
    // start keeps its own moment: a later resume does not put off an earlier start's.
    void theWindowHidesAfterAStart_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("hidesBefore");
        QTest::addColumn<int>("hidesAt");
        QTest::newRow("start") << QStringList{"toggle", "wait 1199"} << 0 << 1;
        // Paused at 600 ms; at 1200 ms the countdown is not running, so the window stays.
        QTest::newRow("paused by then") << QStringList{"toggle", "wait 600", "toggle", "wait 599"} << 0 << 0;
        // Toggles at 0, 300 and 600 ms; the hide at 1200 ms comes from the first toggle, not 1.2 s
        // after the last.
        QTest::newRow("start, pause, resume: hidden 1.2 s after the start")
            << QStringList{"toggle", "wait 300", "toggle", "wait 300", "toggle", "wait 599"} << 0 << 1;
        // The first hide is at 1200 ms and the second at 1800 ms, 1.2 s after the toggle at 600.
        QTest::newRow("and again 1.2 s after the resume")
            << QStringList{"toggle", "wait 300", "toggle", "wait 300", "toggle", "wait 1199"} << 1 << 2;
    }
    void theWindowHidesAfterAStart()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, hidesBefore);
        QFETCH(int, hidesAt);
        Fixture fixture;
        for (const QString &step : steps)
            fixture.run(step);
        QCOMPARE(fixture.view.hides, hidesBefore);
        // This last millisecond reaches the 1.2 s mark of the row's expected hide.
        fixture.wait(1ms);
        QCOMPARE(fixture.view.hides, hidesAt);
    }

    // もう一度 shows the full length at once, not "完了" until the first second is gone.
    void againShowsTheFullLengthAtOnce()
    {
        Fixture fixture;
        fixture.countdown.toggle();
        fixture.wait(1500s);
        QCOMPARE(fixture.view.display, QString("完了 (accent)"));
        // Toggling a finished countdown starts it at full length and shows 25:00 at once.
        fixture.countdown.toggle();
        QCOMPARE(fixture.view.display, QString("25:00"));
        fixture.wait(1s);
        QCOMPARE(fixture.view.display, QString("24:59"));
    }

    void nothingIsReportedWhileUntouched()
    {
        Fixture fixture;
        fixture.countdown.reset();
        // A reset and a preset change while ready, then waiting, report nothing.
        fixture.countdown.changePreset(1);
        fixture.wait(5s);
        QVERIFY(fixture.remaining.isEmpty());
        fixture.countdown.toggle();
        fixture.wait(5s);
        fixture.countdown.reset();
        // Preset 1 is 3000 s; five ticks report 2999 down to 2995, and the reset then reports
        // nullopt.
        QCOMPARE(fixture.remaining, (QList<Remaining>{3000 - 1, 3000 - 2, 3000 - 3, 3000 - 4, 3000 - 5, std::nullopt}));
    }

    // Seconds left are rounded up: the display shows 25:00 until a whole second has gone.
    void secondsLeftRoundUp()
    {
        Fixture fixture;
        fixture.countdown.toggle();
        fixture.wait(999ms);
        // At 999 ms, 1499.001 s are left, which rounds up to 1500.
        QCOMPARE(fixture.countdown.remainingSeconds(), 1500);
        fixture.wait(1ms);
        QCOMPARE(fixture.countdown.remainingSeconds(), 1499);
    }

    // The longest lengths the scale allows run without overflowing anywhere.
    void theLongestCountdown()
    {
        // 1500 × 1e15 is 1.5e18 s, and preset 1's 3e18 s still fits under the qint64 maximum of
        // about 9.2e18.
        Fixture fixture(1e15);
        QCOMPARE(fixture.countdown.selectedSeconds(), 1'500'000'000'000'000'000);
        fixture.countdown.toggle();
        fixture.wait(2s);
        QCOMPARE(fixture.countdown.state(), FocusCountdown::State::running);
        QVERIFY(fixture.countdown.seconds() < fixture.countdown.selectedSeconds());
        QCOMPARE(fixture.events, QStringList{"started"});
        // Changing the preset while running cancels back to ready, so the toggle starts the longer
        // length.
        fixture.countdown.changePreset(1);
        fixture.countdown.toggle();
        fixture.wait(2s);
        QCOMPARE(fixture.countdown.state(), FocusCountdown::State::running);
    }
};

// Creates no QApplication; the countdown runs on the hand-moved clock.
QTEST_APPLESS_MAIN(TestFocusCountdown)
#include "test_focus_countdown.moc"
