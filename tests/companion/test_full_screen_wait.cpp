#include "companion/full_screen_wait.h"
#include "tests/support/fake_frontmost_application.h"
#include "tests/support/manual_time.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// The companion as the wait sees it: what it says (the event's text) and when it steps
// aside ("aside") and back ("back"), in order.
struct Fixture {
    explicit Fixture(bool startFullScreen = false)
    {
        frontmost.setFullScreen(startFullScreen);
        wait = std::make_unique<FullScreenWait>(frontmost, time,
            FullScreenWait::Companion{
                [this](const CompanionEvent &event) { heard << event.message(time.now()); },
                [this](bool aside) { heard << (aside ? "aside" : "back"); },
            });
    }

    ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(21, 0))};
    FakeFrontmostApplication frontmost;
    QStringList heard;
    std::unique_ptr<FullScreenWait> wait;
};

const QString reminderA = CompanionEvent::reminderDue("A").message();
const QString reminderB = CompanionEvent::reminderDue("B").message();
const QString almostDone = CompanionEvent::focusMilestone(10).message();

} // namespace

class TestFullScreenWait : public QObject {
    Q_OBJECT
private slots:
    void speaksAtOnceWithoutAFullScreenWindow()
    {
        Fixture f;
        f.wait->show(CompanionEvent::reminderDue("A"));
        QCOMPARE(f.heard, QStringList{reminderA});
    }

    // A film in front: nothing is said until it leaves full screen and the screen has
    // stayed free a moment; then each waiting event in turn, for its speech time. Of the
    // focus events only the latest is still true.
    void waitsOutTheFullScreenWindowThenSpeaksInTurn()
    {
        Fixture f;
        f.frontmost.setFullScreen(true);
        f.wait->show(CompanionEvent::reminderDue("A"));
        f.wait->show(CompanionEvent::focusMilestone(50));
        f.wait->show(CompanionEvent::reminderDue("B"));
        f.wait->show(CompanionEvent::focusMilestone(10));
        f.time.advance(1h);
        QCOMPARE(f.heard, QStringList{"aside"});

        f.frontmost.setFullScreen(false);
        f.time.advance(FullScreenWait::settleTime - 1ms);
        QCOMPARE(f.heard, QStringList{"aside"});
        f.time.advance(1ms);
        QCOMPARE(f.heard, (QStringList{"aside", "back", reminderA}));
        f.time.advance(6s);
        QCOMPARE(f.heard, (QStringList{"aside", "back", reminderA, reminderB}));
        f.time.advance(6s);
        QCOMPARE(f.heard, (QStringList{"aside", "back", reminderA, reminderB, almostDone}));
        f.time.advance(1min);
        QCOMPARE(f.heard.size(), 5);
    }

    // Leaving full screen for a moment (switching between two films, a game changing its
    // mode) says nothing and does not bring the companion back.
    void aBriefExitChangesNothing()
    {
        Fixture f(true);
        QCOMPARE(f.heard, QStringList{"aside"});
        f.wait->show(CompanionEvent::reminderDue("A"));
        f.frontmost.setFullScreen(false);
        f.time.advance(1s);
        f.frontmost.setFullScreen(true);
        f.time.advance(1min);
        QCOMPARE(f.heard, QStringList{"aside"});
        // Full screen again between two waiting events: the rest waits again.
        f.wait->show(CompanionEvent::reminderDue("B"));
        f.frontmost.setFullScreen(false);
        f.time.advance(FullScreenWait::settleTime);
        f.frontmost.setFullScreen(true);
        f.time.advance(1min);
        QCOMPARE(f.heard, (QStringList{"aside", "back", reminderA, "aside"}));
        f.frontmost.setFullScreen(false);
        f.time.advance(FullScreenWait::settleTime);
        QCOMPARE(f.heard, (QStringList{"aside", "back", reminderA, "aside", "back", reminderB}));
    }

    // The user's own call from the menu is answered at once.
    void summonedNeverWaits()
    {
        Fixture f(true);
        f.wait->show(CompanionEvent::summoned());
        QCOMPARE(f.heard.size(), 2);
        QCOMPARE(f.heard.last(), CompanionEvent::summoned().message(f.time.now()));
    }
};

QTEST_GUILESS_MAIN(TestFullScreenWait)
#include "test_full_screen_wait.moc"
