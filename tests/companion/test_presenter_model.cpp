/*
 * Drives PresenterModel through a RecordingView that records each request instead of drawing.
 * ManualTime supplies the clock and timers, and the fixture's frame stands in for the available
 * screen area, which a test changes to simulate screens moving. Shows, pins, drags, screen
 * changes, stepping aside and putting away are checked against the recorded view. Slides never end
 * on their own: a test calls finishSlide, which moves the window and, after a slide out, tells the
 * model, in the order a real window's animation would. With the default 112 by 161 character the
 * window is 240 by 221, kept 16 px from the right and 12 px from the bottom.
 */
#include "companion/presenter_model.h"
#include "tests/support/manual_time.h"

#include <QTest>

#include <optional>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// Records what the model asks of the window. Slides stay pending until finishSlide().
class RecordingView final : public PresenterView {
public:
    // Returns the last motion played, so the model can see the wanted motion is already running
    // and not replay it.
    QString currentMotion() const override { return motion; }
    void playMotion(const QString &name) override
    {
        motion = name;
        ++plays;
        animating = true;
    }
    void stopMotion() override { animating = false; }
    void setBubbleText(const QString &text, qsizetype keptEnd) override
    {
        bubbleText = text;
        bubbleKeptEnd = keptEnd;
    }
    void setBubbleVisible(bool visible) override { bubbleVisible = visible; }
    void resizeContent(QSize size) override { contentFor = size; }
    // A direct placement replaces any slide still pending, as an instant move would cancel a real
    // animation.
    void placeAt(QPoint origin) override
    {
        position = origin;
        slide.reset();
    }
    // Only records the slide; the position changes when finishSlide ends it.
    void slideTo(QPoint origin, Slide kind) override { slide = Pending{origin, kind}; }
    void orderFront() override { onScreen = true; }
    void orderOut() override { onScreen = false; }

    // Ends the running slide as the real window's animation would.
    void finishSlide(PresenterModel &model)
    {
        QVERIFY(slide);
        const Pending done = *slide;
        slide.reset();
        position = done.to;
        // Only a finished slide out reports back; a slide in ends without telling the model.
        if (done.kind == Slide::out)
            model.slideOutFinished();
    }

    struct Pending {
        QPoint to;
        Slide kind;
    };
    QString motion = "default";
    int plays = 0;
    bool animating = false;
    QString bubbleText;
    // How much of the text's end the bubble must keep when it shortens it.
    qsizetype bubbleKeptEnd = 0;
    bool bubbleVisible = false;
    QSize contentFor;
    QPoint position;
    // Empty when no slide is in progress, which the tests use to check that the model started
    // none.
    std::optional<Pending> slide;
    bool onScreen = false;
};

const QRect screen(0, 0, 1280, 800);
// 15:30: the hour whose motion is "snack".
const QDateTime afternoon(QDate(2026, 3, 5), QTime(15, 30));

// Members are declared so time, frame and view exist before the model that takes them. The first
// lambda reports the current available area; the second returns that area for a point inside it
// and an empty rect otherwise, meaning the point is on no screen.
struct Fixture {
    explicit Fixture(QSize character = {112, 161})
        : model(view, character,
              {time, [this] { return frame; },
                  [this](QPoint point) { return frame.contains(point) ? frame : QRect(); }})
    {
    }
    // Shows the event and lets the slide-in end.
    void showAndSettle(const CompanionEvent &event)
    {
        // After show, a slide is finished only if one was started, so showing while already on
        // screen also settles.
        model.show(event);
        if (view.slide)
            view.finishSlide(model);
    }

    ManualTime time{afternoon};
    QRect frame = screen;
    RecordingView view;
    PresenterModel model;
};

} // namespace

class TestPresenterModel : public QObject {
    Q_OBJECT
private slots:
    // 1288 is 8 px past the right edge; the resting point is 1024 by 567. The summoned duration is
    // 10 s: shown at 9999 ms, hidden at 10000. The state turns hidden when the slide out starts,
    // while the window stays on screen until the slide ends.
    void summonedSlidesInAndOutAfterItsDuration()
    {
        Fixture f;
        f.model.show(CompanionEvent::summoned());
        QCOMPARE(f.view.bubbleText, QString("呼んだ？ ここにいるよ。"));
        QVERIFY(f.view.bubbleVisible);
        QCOMPARE(f.view.motion, QString("snack"));
        QVERIFY(f.view.onScreen);
        // From just beyond the right edge to 16 px in from it, 12 px above the bottom.
        QCOMPARE(f.view.position, QPoint(1288, 800 - 221 - 12));
        QVERIFY(f.view.slide);
        QCOMPARE(f.view.slide->kind, PresenterView::Slide::in);
        QCOMPARE(f.view.slide->to, QPoint(1280 - 240 - 16, 800 - 221 - 12));
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        f.view.finishSlide(f.model);

        f.time.advance(9999ms);
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        QVERIFY(!f.view.slide);
        f.time.advance(1ms);
        QCOMPARE(f.model.state(), PresenterModel::State::hidden);
        QVERIFY(f.view.slide);
        QCOMPARE(f.view.slide->kind, PresenterView::Slide::out);
        QCOMPARE(f.view.slide->to, QPoint(1288, 800 - 221 - 12));
        QVERIFY(f.view.onScreen);
        f.view.finishSlide(f.model);
        QVERIFY(!f.view.onScreen);
        QVERIFY(!f.view.animating);
    }

    // focusStarted has no duration: only the bubble goes, after its 6 s, and the window stays for
    // good.
    void eventsWithoutDurationStayAndOnlyTheBubbleGoes()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::focusStarted());
        QVERIFY(!f.model.hideTimerActive());
        f.time.advance(5999ms);
        QVERIFY(f.view.bubbleVisible);
        f.time.advance(1ms);
        QVERIFY(!f.view.bubbleVisible);
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        QVERIFY(f.view.onScreen);
    }

    // summoned would have slid out at 10 s; the new event at 9 s replaces that hide timer, and
    // focusPaused carries none.
    void aNewEventRestartsTheTimers()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::summoned());
        f.time.advance(9s);
        f.model.show(CompanionEvent::focusPaused());
        // The summoned hide timer is gone: only the bubble goes.
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        QVERIFY(!f.view.bubbleVisible);
    }

    // Cancel's zero duration starts the slide out at once. The old text stays in the bubble so it
    // does not change while sliding, and the bubble timer is stopped.
    void cancelWhileShownSlidesOutAtOnceKeepingTheText()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::focusStarted());
        f.model.show(CompanionEvent::focusCancelled());
        QCOMPARE(f.view.bubbleText, QString("ここで見守ってるね。"));
        QCOMPARE(f.model.state(), PresenterModel::State::hidden);
        QVERIFY(f.view.slide && f.view.slide->kind == PresenterView::Slide::out);
        QVERIFY(!f.model.bubbleTimerActive());
    }

    // Pinned, cancel only hides the bubble; the window neither slides nor leaves.
    void cancelWhilePinnedOnlyHidesTheBubble()
    {
        Fixture f;
        f.model.setPinned(true);
        f.model.show(CompanionEvent::focusStarted());
        QVERIFY(f.view.bubbleVisible);
        f.model.show(CompanionEvent::focusCancelled());
        QVERIFY(!f.view.bubbleVisible);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
        QVERIFY(!f.view.slide);
        QVERIFY(f.view.onScreen);
    }

    // focusResumed uses the same motion name as focusStarted, so plays stays 1 while the text
    // still changes; a different motion plays again.
    void theSameMotionIsNotRestartedWhileShown()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::focusStarted());
        QCOMPARE(f.view.plays, 1);
        f.model.show(CompanionEvent::focusResumed()); // also "idle-standard"
        QCOMPARE(f.view.plays, 1);
        QCOMPARE(f.view.bubbleText, QString("また一緒にやろう。"));
        f.model.show(CompanionEvent::focusPaused());
        QCOMPARE(f.view.plays, 2);
        QCOMPARE(f.view.motion, QString("idle-sleepy"));
        QVERIFY(!f.view.slide);
    }

    // The reminder's 15 s is ignored when pinned, yet the bubble still goes after 6 s.
    void pinnedIgnoresDurations()
    {
        Fixture f;
        f.model.setPinned(true);
        f.model.show(CompanionEvent::reminderDue("歯医者"));
        QCOMPARE(f.view.bubbleText, QString("「歯医者」の時間だよ。"));
        // The kept end is the text after the title, so shortening a long bubble cuts into the
        // title first.
        QCOMPARE(f.view.bubbleText.right(f.view.bubbleKeptEnd), QString("」の時間だよ。"));
        QVERIFY(!f.model.hideTimerActive());
        f.time.advance(6s);
        QVERIFY(!f.view.bubbleVisible);
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
        QVERIFY(f.view.onScreen);
    }

    // Pinning from hidden places the window at its resting point at once, without a slide, plays
    // the hour's motion (snack at 15:30) and shows no bubble.
    void pinningShowsAtOnceAndUnpinningSlidesOut()
    {
        Fixture f;
        f.model.setPinned(true);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
        QVERIFY(!f.view.slide);
        QCOMPARE(f.view.position, QPoint(1280 - 240 - 16, 800 - 221 - 12));
        QVERIFY(f.view.onScreen);
        QCOMPARE(f.view.motion, QString("snack"));
        QVERIFY(!f.view.bubbleVisible);

        f.model.setPinned(false);
        QCOMPARE(f.model.state(), PresenterModel::State::hidden);
        QVERIFY(f.view.slide && f.view.slide->kind == PresenterView::Slide::out);
    }

    // greeting would hide after 8 s; pinning cancels that pending hide.
    void pinningWhileShownDropsThePendingHide()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::greeting());
        f.model.setPinned(true);
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
    }

    // setPinnedFlag changes only the flag and shows nothing, but a later show treats the companion
    // as pinned.
    void settingOnlyThePinnedFlagChangesNothingElse()
    {
        Fixture f;
        f.model.setPinnedFlag(true);
        QVERIFY(f.model.pinned());
        QCOMPARE(f.model.state(), PresenterModel::State::hidden);
        QVERIFY(!f.view.onScreen);
        // Pinned by flag, a shown event's duration does not hide the window.
        f.showAndSettle(CompanionEvent::summoned());
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
    }

    // Out of a full-screen window's way: the window goes and stays gone, pinned or not, the
    // pin kept; stepping back brings a pinned companion back to its place.
    void steppingAsideKeepsThePin()
    {
        Fixture f;
        f.model.setPinned(true);
        f.model.stepAside(true);
        f.view.finishSlide(f.model);
        QVERIFY(!f.view.onScreen);
        QVERIFY(f.model.pinned());
        // Pinning again while aside does not bring the window back.
        f.model.setPinned(true);
        QVERIFY(!f.view.onScreen);
        f.model.stepAside(false);
        QVERIFY(f.view.onScreen);
        QCOMPARE(f.view.position, f.model.restingOrigin());
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);

        // Unpinned, stepping back does not bring a shown event's window back, and no hide timer is
        // left running.
        Fixture shown;
        shown.showAndSettle(CompanionEvent::focusFinished());
        shown.model.stepAside(true);
        shown.view.finishSlide(shown.model);
        shown.model.stepAside(false);
        QVERIFY(!shown.view.onScreen);
        QVERIFY(!shown.model.hideTimerActive());
    }

    // dismiss starts the slide out; a show during it turns back with a slide in.
    void showDuringTheSlideOutBringsTheWindowBack()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::summoned());
        f.model.dismiss();
        QCOMPARE(f.model.state(), PresenterModel::State::hidden);
        f.model.show(CompanionEvent::focusStarted());
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        QVERIFY(f.view.slide && f.view.slide->kind == PresenterView::Slide::in);
        // The interrupted slide-out ending late must not take the window away.
        f.model.slideOutFinished();
        QVERIFY(f.view.onScreen);
        QVERIFY(f.view.animating);
    }

    void dismissWhileHiddenDoesNothing()
    {
        Fixture f;
        f.model.dismiss();
        QVERIFY(!f.view.slide);
        QVERIFY(!f.view.onScreen);
    }

    // The window is as wide as the character or 240, whichever is larger, and 60 px taller than
    // it: 161 gives 221, and a 300 by 100 character gives 300 by 160.
    void resizeKeepsTheMargins_data()
    {
        QTest::addColumn<QSize>("character");
        QTest::addColumn<QSize>("window");
        QTest::newRow("small") << QSize(112, 161) << QSize(240, 221);
        QTest::newRow("standard") << QSize(140, 201) << QSize(240, 261);
        QTest::newRow("large") << QSize(168, 241) << QSize(240, 301);
        QTest::newRow("wider than the bubble") << QSize(300, 100) << QSize(300, 160);
    }
    void resizeKeepsTheMargins()
    {
        QFETCH(QSize, character);
        QFETCH(QSize, window);
        Fixture f;
        f.showAndSettle(CompanionEvent::focusStarted());
        f.model.resize(character);
        QCOMPARE(f.view.contentFor, character);
        QCOMPARE(f.model.windowSize(), window);
        QCOMPARE(f.view.position.x() + window.width(), 1280 - 16);
        QCOMPARE(f.view.position.y() + window.height(), 800 - 12);
    }

    // -1, -1 is a mark no model placement would produce; it shows that resizing while hidden moves
    // nothing.
    void resizeWhileHiddenDoesNotMoveTheWindow()
    {
        Fixture f;
        f.view.position = QPoint(-1, -1);
        f.model.resize({168, 241});
        QCOMPARE(f.view.position, QPoint(-1, -1));
    }

    // On the moved screen the resting point is 1280 + 1920 - 240 - 16 = 2944 across and 1040 - 221
    // - 12 = 807 down.
    void followsTheScreenWhileVisible()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::focusStarted());
        f.frame = QRect(1280, 0, 1920, 1040); // the primary screen moved and got a panel
        f.model.screensChanged();
        QCOMPARE(f.view.position, QPoint(1280 + 1920 - 240 - 16, 1040 - 221 - 12));

        f.model.show(CompanionEvent::focusCancelled());
        f.view.finishSlide(f.model);
        const QPoint hiddenAt = f.view.position;
        f.frame = screen;
        f.model.screensChanged();
        // Hidden, a screen change leaves the window where it is.
        QCOMPARE(f.view.position, hiddenAt);
    }

    // Put down anywhere, the window stays there, inside the screen, flush with an edge it
    // comes near; it then slides in and out across the nearest edge. The window is 240 × 221.
    void aDroppedWindowSnapsAndSlidesAcrossTheNearestEdge_data()
    {
        QTest::addColumn<QPoint>("dropped");
        QTest::addColumn<QPoint>("resting");
        QTest::addColumn<QPoint>("hidden");
        // At 500, 300 the edges are 500 left, 540 right, 300 top and 279 bottom, so the window
        // stays put and hides past the bottom at 800 + 8. Left-hidden is -(240 + 8) and top-hidden
        // is -(221 + 8).
        QTest::newRow("middle: stays, nearest the bottom") << QPoint(500, 300) << QPoint(500, 300) << QPoint(500, 808);
        QTest::newRow("near the left edge") << QPoint(30, 300) << QPoint(16, 300) << QPoint(-248, 300);
        QTest::newRow("just too far to snap") << QPoint(41, 300) << QPoint(41, 300) << QPoint(-248, 300);
        QTest::newRow("near the top-left corner") << QPoint(5, 20) << QPoint(16, 12) << QPoint(-248, 12);
        QTest::newRow("top edge, middle") << QPoint(600, 30) << QPoint(600, 12) << QPoint(600, -229);
        // Clamped into the margins: 1280 - 240 - 16 = 1024 and 800 - 221 - 12 = 567.
        QTest::newRow("partly off the bottom right") << QPoint(1200, 700) << QPoint(1024, 567) << QPoint(1288, 567);
        // A point on no screen is placed within the primary screen's margins.
        QTest::newRow("off every screen: the primary") << QPoint(5000, -900) << QPoint(1024, 12) << QPoint(1288, 12);
    }
    void aDroppedWindowSnapsAndSlidesAcrossTheNearestEdge()
    {
        QFETCH(QPoint, dropped);
        QFETCH(QPoint, resting);
        QFETCH(QPoint, hidden);
        Fixture f;
        f.showAndSettle(CompanionEvent::summoned());
        f.model.startDrag();
        // dropAt returns the snapped point, which the view is placed at and the model keeps as its
        // place.
        QCOMPARE(f.model.dropAt(dropped), resting);
        QCOMPARE(f.view.position, resting);
        QCOMPARE(f.model.place(), resting);

        // stayAfterDrop after the drop the window slides out across the nearest edge, and the next
        // show slides in from there back to the kept place.
        f.time.advance(PresenterModel::stayAfterDrop);
        QVERIFY(f.view.slide);
        QCOMPARE(f.view.slide->to, hidden);
        f.view.finishSlide(f.model);
        f.model.show(CompanionEvent::greeting());
        QCOMPARE(f.view.position, hidden);
        QCOMPARE(f.view.slide->to, resting);
    }

    // The event's time running out does not pull the window from under the pointer.
    void aWindowInTheHandStaysUntilDropped()
    {
        Fixture f;
        f.showAndSettle(CompanionEvent::summoned());
        // At 9 s the drag starts, so the summoned 10 s runs out in the hand without a slide.
        f.time.advance(9s);
        f.model.startDrag();
        f.time.advance(30s);
        QVERIFY(!f.view.slide);
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        f.frame = QRect(0, 0, 1280, 700);
        f.model.screensChanged();
        // The screen change during the drag leaves the window where the user holds it.
        QCOMPARE(f.view.position, QPoint(1280 - 240 - 16, 800 - 221 - 12));
        f.model.dropAt({400, 300});
        f.time.advance(PresenterModel::stayAfterDrop - 1ms);
        QVERIFY(!f.view.slide);
        f.time.advance(1ms);
        QVERIFY(f.view.slide);

        // Caught while sliding out, it is the user's again; pinned, it stays where put.
        f.model.startDrag();
        QCOMPARE(f.model.state(), PresenterModel::State::shown);
        f.model.setPinned(true);
        f.model.dropAt({200, 300});
        f.time.advance(1h);
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
        QCOMPARE(f.view.position, QPoint(200, 300));
    }

    // The setPlace(300, 200) call moves a pinned window straight there. If a panel now covers the
    // top, the window is pushed down to 250 + 12. On a screen that no longer contains the place,
    // the window goes to that screen's corner at 2000 + 1024 across. A cleared place returns it to
    // the corner.
    void aPlaceOnAScreenThatIsGoneIsTheCorner()
    {
        Fixture f;
        f.model.setPinned(true);
        f.model.setPlace(QPoint(300, 200));
        QCOMPARE(f.view.position, QPoint(300, 200));
        // A panel now covers the top of the screen: the window moves below it.
        f.frame = QRect(0, 250, 1280, 550);
        f.model.screensChanged();
        QCOMPARE(f.view.position, QPoint(300, 250 + 12));
        f.frame = QRect(2000, 0, 1280, 800);
        f.model.screensChanged();
        QCOMPARE(f.view.position, QPoint(2000 + 1280 - 240 - 16, 800 - 221 - 12));
        f.frame = screen;
        f.model.setPlace(std::nullopt);
        QCOMPARE(f.view.position, QPoint(1280 - 240 - 16, 800 - 221 - 12));
    }

    // Put away, nothing brings the window back until it returns; a reminder said meanwhile
    // is said then.
    void putAwayKeepsItOutOfSightUntilItReturns()
    {
        Fixture f;
        f.model.setPinned(true);
        f.model.setPutAway(true);
        QVERIFY(f.view.slide);
        QCOMPARE(f.view.slide->kind, PresenterView::Slide::out);
        f.view.finishSlide(f.model);
        QVERIFY(!f.view.onScreen);

        f.model.show(CompanionEvent::reminderDue(QStringLiteral("歯医者")));
        f.model.show(CompanionEvent::focusStarted());
        f.model.setPinned(true);
        f.model.stepAside(true);
        f.model.stepAside(false);
        QVERIFY(!f.view.onScreen);
        QVERIFY(!f.view.slide);
        // While put away, no timer is left pending, neither bubble nor hide.
        QCOMPARE(f.time.activeTimers(), 0);

        // Returning brings the window back pinned, with the reminder's title in the bubble.
        f.model.setPutAway(false);
        QVERIFY(f.view.onScreen);
        QVERIFY(f.view.bubbleVisible);
        QVERIFY(f.view.bubbleText.contains(QStringLiteral("歯医者")));
        QCOMPARE(f.model.state(), PresenterModel::State::pinned);
        // Said once.
        f.model.setPutAway(true);
        f.view.finishSlide(f.model);
        f.model.setPutAway(false);
        QVERIFY(!f.view.bubbleVisible);
    }
};

QTEST_GUILESS_MAIN(TestPresenterModel)
#include "test_presenter_model.moc"
