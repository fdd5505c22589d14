/*
 * Checks IsoProjection's mapping from room coordinates to canvas points, and pins the colours and
 * light settings of the three palette presets. The projection rows follow screenX = originX + (x −
 * y) · half and screenY = originY + (x + y) · half / 2 − z · half.
 */
#include "room/iso_palette.h"
#include "room/iso_projection.h"
#include "tests/support/rgb_testing.h"

using namespace zaz;

class TestIsoProjection : public QObject {
    Q_OBJECT
private slots:
    void projects_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("screenX");
        QTest::addColumn<double>("screenY");
        // With origin (100, 50) and half 8, a step along x moves 8 right and 4 down, along y 8
        // left and 4 down, and up in z 8 up.
        QTest::newRow("origin") << 0.0 << 0.0 << 0.0 << 100.0 << 50.0;
        QTest::newRow("x") << 1.0 << 0.0 << 0.0 << 108.0 << 54.0;
        QTest::newRow("y") << 0.0 << 1.0 << 0.0 << 92.0 << 54.0;
        // Steps along x and y cancel sideways and add downwards: 100 + 0 · 8, 50 + 2 · 4.
        QTest::newRow("x and y") << 1.0 << 1.0 << 0.0 << 100.0 << 58.0;
        QTest::newRow("z") << 0.0 << 0.0 << 1.0 << 100.0 << 42.0;
    }
    void projects()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, screenX);
        QFETCH(double, screenY);
        const CanvasPoint p = IsoProjection{100, 50, 8}.point(x, y, z);
        QCOMPARE(p.x, screenX);
        QCOMPARE(p.y, screenY);
    }

    // Fractional inputs must give the bits of the written operation order.
    void keepsTheOperationOrder()
    {
        const IsoProjection proj{180, 114, 24};
        // volatile keeps the compiler from folding these inputs into constants, so both sides are
        // computed at run time.
        volatile double x = 4.9, y = 2.2, z = 0.9666666666666667;
        const double expectedX = 180 + (x - y) * 24;
        // The sum is scaled by half, then halved and added to the origin; the z term comes off
        // last.
        const double expectedY = (114 + ((x + y) * 24) * 0.5) - z * 24;
        const CanvasPoint p = proj.point(x, y, z);
        QCOMPARE(p.x, expectedX);
        QCOMPARE(p.y, expectedY);
    }

    // Fixes each preset's key colours and light settings, so a changed preset shows up here before
    // it shifts the reference pictures.
    void presetsHoldTheirColours()
    {
        const IsoPalette &day = IsoPalette::day();
        COMPARE_RGB(day.wall, RGB(239, 228, 210));
        COMPARE_RGB(day.wallDark, RGB(217, 203, 180));
        COMPARE_RGB(day.floorA, RGB(201, 154, 106));
        COMPARE_RGB(day.floorB, RGB(189, 141, 95));
        COMPARE_RGB(day.sky, RGB(142, 201, 238));
        COMPARE_RGB(day.skyLow, RGB(212, 235, 248));
        COMPARE_RGB(day.outline, RGB(59, 47, 58));
        const IsoPalette &evening = IsoPalette::evening();
        COMPARE_RGB(evening.wall, RGB(231, 207, 194));
        COMPARE_RGB(evening.sky, RGB(240, 160, 102));
        COMPARE_RGB(evening.outline, RGB(59, 44, 52));
        const IsoPalette &night = IsoPalette::night();
        COMPARE_RGB(night.wall, RGB(74, 71, 112));
        COMPARE_RGB(night.floorA, RGB(92, 74, 68));
        COMPARE_RGB(night.skyLow, RGB(38, 48, 94));
        COMPARE_RGB(night.outline, RGB(28, 24, 38));

        // Only the day preset has its lamp off, and night gets no window light at all.
        QVERIFY(!day.lampOn && evening.lampOn && night.lampOn);
        QCOMPARE(day.ambient, 1.0);
        QCOMPARE(evening.ambient, 0.92);
        QCOMPARE(night.ambient, 0.55);
        QCOMPARE(day.lightFromWindow, 0.35);
        QCOMPARE(evening.lightFromWindow, 0.25);
        QCOMPARE(night.lightFromWindow, 0.0);
    }
};

QTEST_APPLESS_MAIN(TestIsoProjection)
#include "test_iso_projection.moc"
