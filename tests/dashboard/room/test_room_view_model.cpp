/*
 * Tests the room's view model on a manual clock, with a renderer that only records the text of
 * each key it is given. Each test can then count renders, picture and bubble notifications, and
 * sample the blink state at chosen moments. The model's public calls are moveTo, resume, stop,
 * say, picture and geometry; the tests read back spot, pose, blink, bubble state and the recorded
 * keys. The tests cover the hour-to-palette table, spot checking, the blink rhythm standing and in
 * bed, bubble timing, and geometry scaled by density.
 */
#include "dashboard/room/room_view_model.h"
#include "tests/support/manual_time.h"

#include <QTest>

#include <vector>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// At hour 10 the palette is "day" (hours 6 to 15 in paletteByHour), so the expected keys below
// start with "day".
const QDateTime morning(QDate(2026, 12, 13), QTime(10, 0));

// A model on manual time whose renderer only notes what it was asked for.
struct Fixture {
    explicit Fixture(QDateTime start = morning) : time(std::move(start))
    {
        // The key's text carries palette, spot, blink and the picture's second argument, so
        // picture(10, 2) at the sofa records "day-sofa-false-2". The returned 1×1 image is never
        // looked at.
        model = std::make_unique<RoomViewModel>(time, [this](const RoomPictureKey &key) {
            rendered.push_back(key.text());
            return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        });
        // These counters are read after moves and blinks to show how many notifications each step
        // sent.
        model->onPictureChanged = [this] { ++redraws; };
        model->onBubbleChanged = [this] { ++bubbleChanges; };
    }

    // The blink state at each step of `step` over `span`, as a string of 0 and 1.
    QString blinkTrace(std::chrono::milliseconds step, std::chrono::milliseconds span)
    {
        QString trace;
        for (auto t = 0ms; t < span; t += step) {
            time.advance(step);
            trace += model->blink() ? '1' : '0';
        }
        return trace;
    }

    // time is declared before model, so it is constructed first and destroyed after the model,
    // which is built on it.
    ManualTime time;
    std::vector<QString> rendered;
    int redraws = 0;
    int bubbleChanges = 0;
    std::unique_ptr<RoomViewModel> model;
};

} // namespace

class TestRoomViewModel : public QObject {
    Q_OBJECT
private slots:
    void paletteByHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        // Hours 19 to 5 are night and have the dark background, 6 to 15 are day and 16 to 18 are
        // evening. The out-of-range hours -1 and 24 fall to night as well.
        QTest::newRow("0") << 0 << "night" << true;
        QTest::newRow("5") << 5 << "night" << true;
        QTest::newRow("6") << 6 << "day" << false;
        QTest::newRow("15") << 15 << "day" << false;
        QTest::newRow("16") << 16 << "evening" << false;
        QTest::newRow("18") << 18 << "evening" << false;
        QTest::newRow("19") << 19 << "night" << true;
        QTest::newRow("23") << 23 << "night" << true;
        QTest::newRow("-1") << -1 << "night" << true;
        QTest::newRow("24") << 24 << "night" << true;
    }
    void paletteByHour()
    {
        QFETCH(int, hour);
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QCOMPARE(RoomViewModel::paletteName(hour), name);
        QCOMPARE(RoomViewModel::darkBackground(hour), dark);
    }

    void theLightFollowsTheClockAtEachDrawing()
    {
        // At 15:59:59 the hour is 15, so the first two pictures both use the day key and only one
        // is rendered. After one more second the hour is 16, and the evening key is rendered: two
        // entries in all.
        Fixture f(QDateTime(QDate(2026, 12, 13), QTime(15, 59, 59)));
        f.model->picture(f.model->hour(), 1);
        f.model->picture(f.model->hour(), 1);
        f.time.advance(1s);
        f.model->picture(f.model->hour(), 1);
        QCOMPARE(f.rendered, (std::vector<QString>{"day-idle-false-1", "evening-idle-false-1"}));
    }

    void movingKeepsOnlyKnownSpots_data()
    {
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QString>("kept");
        QTest::newRow("desk") << "desk"
                              << "desk";
        QTest::newRow("sofa") << "sofa"
                              << "sofa";
        QTest::newRow("bed") << "bed"
                             << "bed";
        QTest::newRow("idle") << "idle"
                              << "idle";
        QTest::newRow("kitchen") << "kitchen"
                                 << "idle";
        QTest::newRow("empty") << ""
                               << "idle";
        QTest::newRow("other case") << "Bed"
                                    << "idle";
    }
    void movingKeepsOnlyKnownSpots()
    {
        QFETCH(QString, spot);
        QFETCH(QString, kept);
        Fixture f;
        // Starting at the sofa makes every row a second move. Unknown, empty and differently cased
        // names all end at idle instead of keeping the sofa.
        f.model->moveTo("sofa");
        f.model->moveTo(spot);
        QCOMPARE(f.model->spot(), kept);
        QCOMPARE(QString::fromLatin1(rawValue(f.model->pose()).data()), kept);
        // The picture and the bubble follow at once.
        QCOMPARE(f.redraws, 2);
        QCOMPARE(f.bubbleChanges, 2);
        f.model->picture(10, 2);
        QCOMPARE(f.rendered.back(), QString("day-%1-false-2").arg(kept));
    }

    // Sampled every 20 ms over the first 7 seconds: shut from 3.2 to 3.34 s and from 6.4 s.
    void standingTheEyesShutBrieflyEvery3200ms()
    {
        Fixture f;
        f.model->resume();
        QVERIFY(f.model->running());
        const QString trace = f.blinkTrace(20ms, 7000ms);
        QString expected(350, '0');
        // Index 159 is the sample at 160 × 20 = 3200 ms and index 166 is the one at 3340 ms, so
        // the eyes stay shut for 140 ms. The second run, indexes 319 to 325, is the same blink at
        // 6400 ms.
        for (int i = 159; i < 166; ++i) // 3.20 s up to, not including, 3.34 s
            expected[i] = '1';
        for (int i = 319; i < 326; ++i)
            expected[i] = '1';
        QCOMPARE(trace, expected);
        // Shut and open again: two redraws per blink.
        QCOMPARE(f.redraws, 4);
    }

    void inBedThePhaseFlipsEvery3200ms()
    {
        Fixture f;
        f.model->moveTo("bed");
        f.model->resume();
        // Sampled at 1600, 3200 and so on up to 12800 ms, the phase is shut from 3200 up to 6400
        // ms and again from 9600 ms, and open at 12800 ms.
        QCOMPARE(f.blinkTrace(1600ms, 12800ms), "01100110");
    }

    void resumeRestartsTheRhythm()
    {
        Fixture f;
        f.model->resume();
        // The second resume at 2000 ms restarts the count, so the first blink comes 3200 ms after
        // it, at 5200 ms in total, and not at 3200 ms.
        f.time.advance(2000ms);
        f.model->resume();
        f.time.advance(3199ms);
        QVERIFY(!f.model->blink());
        f.time.advance(1ms);
        QVERIFY(f.model->blink());
    }

    void stopEndsBlinkingButNotAnOpenEyesStep()
    {
        Fixture f;
        f.model->resume();
        f.time.advance(3200ms);
        QVERIFY(f.model->blink());
        f.model->stop();
        QVERIFY(!f.model->running());
        // The eyes still open, and then nothing more happens.
        f.time.advance(140ms);
        QVERIFY(!f.model->blink());
        QCOMPARE(f.blinkTrace(100ms, 20000ms), QString(200, '0'));
    }

    // The sleep phase is not carried over to a mascot that got up.
    void leavingTheBedOpensTheEyes()
    {
        Fixture f;
        f.model->moveTo("bed");
        f.model->resume();
        f.time.advance(3200ms);
        QVERIFY(f.model->blink());
        // Moving to the bed again while in bed keeps the sleep phase. Only a move to another spot
        // clears it.
        f.model->moveTo("bed");
        QVERIFY(f.model->blink());
        f.model->moveTo("desk");
        QVERIFY(!f.model->blink());
    }

    void theBubbleStaysForTheTimeOfTheLastWords()
    {
        Fixture f;
        f.model->say("ここにいるよ。");
        QVERIFY(f.model->bubbleVisible());
        QCOMPARE(f.model->bubbleText(), "ここにいるよ。");
        f.time.advance(4s);
        // The new words bring their own 3 s and replace the timer of the first words, which were
        // still shown after 4 s.
        f.model->say("ひとつずつで大丈夫。", 3.0);
        f.time.advance(2999ms);
        QVERIFY(f.model->bubbleVisible());
        f.time.advance(1ms);
        QVERIFY(!f.model->bubbleVisible());
        // Nothing is left to hide it again later.
        f.model->say("今日もおつかれさま。");
        f.time.advance(5999ms);
        QVERIFY(f.model->bubbleVisible());
    }

    void emptyWordsHideTheBubbleAtOnce()
    {
        Fixture f;
        f.model->say("ここにいるよ。");
        // Empty text hides the bubble at once, and the 10 s that follow show that no earlier timer
        // shows it again.
        f.model->say("");
        QVERIFY(!f.model->bubbleVisible());
        f.time.advance(10s);
        QVERIFY(!f.model->bubbleVisible());
    }

    void geometryFollowsTheDensity_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<double>("footX");
        QTest::addColumn<double>("footY");
        // Density 1 gives a 414×321 canvas, and density 2 doubles the size and the foot
        // coordinates: the idle foot moves from 208.8 to 417.6 across and from 234 to 468 down.
        QTest::newRow("idle 1") << 1 << "idle" << QSize(414, 321) << 208.8 << 234.0;
        QTest::newRow("desk 1") << 1 << "desk" << QSize(414, 321) << 244.8 << 199.2;
        QTest::newRow("idle 2") << 2 << "idle" << QSize(828, 642) << 417.6 << 468.0;
        QTest::newRow("bed 2") << 2 << "bed" << QSize(828, 642) << 152.16 << 366.48;
    }
    void geometryFollowsTheDensity()
    {
        QFETCH(int, density);
        QFETCH(QString, spot);
        QFETCH(QSize, canvas);
        QFETCH(double, footX);
        QFETCH(double, footY);
        Fixture f;
        f.model->moveTo(spot);
        const RoomViewModel::Geometry geometry = f.model->geometry(density);
        QCOMPARE(geometry.canvasSize, canvas);
        // The foot positions are fractional, so they are compared within a tolerance rather than
        // exactly.
        QVERIFY(qAbs(geometry.foot.x - footX) < 1e-9);
        QVERIFY(qAbs(geometry.foot.y - footY) < 1e-9);
        // Finding it renders nothing.
        QVERIFY(f.rendered.empty());
    }
};

QTEST_GUILESS_MAIN(TestRoomViewModel)
#include "test_room_view_model.moc"
