/*
 * Checks two pieces of room geometry. One is the whole density at which the room picture is
 * rendered and where that picture sits on device pixels. The other is the size and place of the
 * speech bubble above the mascot's foot. Each row's name or comment gives the arithmetic behind
 * its expected values.
 */
#include "dashboard/room/room_bubble_layout.h"
#include "dashboard/room/room_picture_fit.h"

#include <QTest>

using namespace zaz;

class TestRoomLayout : public QObject {
    Q_OBJECT
private slots:
    void densityIsTheWholeRatioBelow_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("density");
        // The density is the whole part of the ratio and never below 1. The 1.9999999 row shows
        // that a ratio a hair below a whole number counts as that number.
        QTest::newRow("1") << 1.0 << 1;
        QTest::newRow("1.25") << 1.25 << 1;
        QTest::newRow("1.5") << 1.5 << 1;
        QTest::newRow("1.75") << 1.75 << 1;
        QTest::newRow("a hair below 2") << 1.9999999 << 2;
        QTest::newRow("2") << 2.0 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3") << 3.0 << 3;
        QTest::newRow("below 1") << 0.75 << 1;
    }
    void densityIsTheWholeRatioBelow()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, density);
        QCOMPARE(RoomPictureFit::density(ratio), density);
    }

    void thePictureIsCentredOnWholeDevicePixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPointF>("viewOffset");
        QTest::addColumn<QPointF>("origin");
        // The dashboard's room: 440 × 322 points, 14 points in and 34 down.
        // 440 - 414 = 26, 322 - 321 = 1: the odd device pixel goes below.
        QTest::newRow("1") << 1.0 << QSize(440, 322) << QSize(414, 321) << QPointF(14, 34) << QPointF(13, 0);
        // 880 - 828 = 52, 644 - 642 = 2.
        QTest::newRow("2") << 2.0 << QSize(440, 322) << QSize(828, 642) << QPointF(28, 68) << QPointF(26, 1);
        // 660 - 414 = 246, 483 - 321 = 162.
        QTest::newRow("1.5") << 1.5 << QSize(440, 322) << QSize(414, 321) << QPointF(21, 51) << QPointF(123, 81);
        // The view begins between device pixels; 550 - 414 = 136, 402.5 - 321 = 81.5.
        QTest::newRow("1.25") << 1.25 << QSize(440, 322) << QSize(414, 321) << QPointF(17.5, 42.5)
                              << QPointF(67.5, 40.5);
        // A view smaller than the picture cuts it evenly on both sides.
        QTest::newRow("too small") << 1.0 << QSize(440, 322) << QSize(500, 400) << QPointF() << QPointF(-30, -39);
    }
    void thePictureIsCentredOnWholeDevicePixels()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, view);
        QFETCH(QSize, picture);
        QFETCH(QPointF, viewOffset);
        QFETCH(QPointF, origin);
        // The origin is in device pixels within the view. The picture is centred in the view's
        // device size (points × ratio), with any odd pixel left below, and then shifted so that
        // viewOffset + origin is whole. At 1.25: 17.5 + 68 = 85.5 goes down to 85, giving 67.5.
        QCOMPARE(RoomPictureFit::deviceOrigin(view, ratio, picture, viewOffset), origin);
    }

    void bubbleFrame_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QPointF>("foot");
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<int>("fitting");
        QTest::addColumn<QRect>("frame");
        // Foot of the standing mascot at ratio 1; 80 points of headroom.
        QTest::newRow("short text is 80 wide")
            << QSize(440, 322) << QPointF(221.8, 234) << 20.0 << 31 << QRect(182, 123, 80, 31);
        // 100.2 + 34 = 134.2 rounds up to 135, and centring it on 221.8 puts the left edge at 154.
        // The top is 234 − 80 − 31 = 123 in every row where it is not raised.
        QTest::newRow("text width plus 34, rounded up")
            << QSize(440, 322) << QPointF(221.8, 234) << 100.2 << 31 << QRect(154, 123, 135, 31);
        // 900 + 34 is more than the 424 the view leaves, so the width is 424. The fitting height
        // of 95 is capped at 60, and the top is 234 − 80 − 60 = 94.
        QTest::newRow("long text: view less 16, at most 60 high")
            << QSize(440, 322) << QPointF(221.8, 234) << 900.0 << 95 << QRect(8, 94, 424, 60);
        // Centred on 20 the left edge would be 20 − 67 = −47, so it is moved to 8.
        QTest::newRow("kept 8 in from the left")
            << QSize(440, 322) << QPointF(20, 234) << 100.0 << 31 << QRect(8, 123, 134, 31);
        // Centred on 430 the right edge would be 497, so the right edge is moved to 432, which
        // puts the left edge at 298.
        QTest::newRow("kept 8 in from the right")
            << QSize(440, 322) << QPointF(430, 234) << 100.0 << 31 << QRect(298, 123, 134, 31);
        // 120 − 80 − 31 = 9 is raised to 30.
        QTest::newRow("never closer than 30 to the top")
            << QSize(440, 322) << QPointF(221.8, 120) << 20.0 << 31 << QRect(182, 30, 80, 31);
        // The 80 minimum width gives way to the view: 90 − 16 = 74.
        QTest::newRow("narrow view: as wide as the view less 16")
            << QSize(90, 322) << QPointF(45, 234) << 20.0 << 31 << QRect(8, 123, 74, 31);
    }
    void bubbleFrame()
    {
        QFETCH(QSize, view);
        QFETCH(QPointF, foot);
        QFETCH(qreal, textWidth);
        QFETCH(int, fitting);
        QFETCH(QRect, frame);
        // It stays −1 if the height callback is never called, and then the last check fails.
        int askedWidth = -1;
        // The callback returns the row's fitting height for whatever width it is asked about.
        const RoomBubbleLayout layout{view, foot, 80, textWidth, [&](int width) {
                                          askedWidth = width;
                                          return fitting;
                                      }};
        QCOMPARE(layout.frame(), frame);
        // The height is asked for the width the bubble gets.
        QCOMPARE(askedWidth, frame.width());
    }
};

QTEST_GUILESS_MAIN(TestRoomLayout)
#include "test_room_layout.moc"
