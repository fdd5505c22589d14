/*
 * Unit tests for PixelCanvas covering pixel storage and clipping, line drawing, polygon filling
 * with and without a shade callback, the dithered glow, and export to QImage and scaled PNG.
 * Painted pixels are collected as sets of (x, y) pairs with paintedPixels and compared with
 * hand-written sets or block rectangles. The glow is checked pixel by pixel against glowLevel,
 * which recomputes its formula separately.
 */
#include "pixel/pixel_canvas.h"
#include "tests/support/rgb_testing.h"

#include <QImage>

#include <cmath>
#include <set>
#include <utility>

using namespace zaz;

using Pixel = std::pair<int, int>;
// Registers the set type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::set<Pixel>)

namespace {

const RGB red(255, 0, 0);

// A pixel counts as painted when get returns a value; unpainted pixels give none, as
// newCanvasIsUnpainted shows.
std::set<Pixel> paintedPixels(const PixelCanvas &canvas)
{
    std::set<Pixel> out;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.get(x, y))
                out.insert({x, y});
    return out;
}

// Both corners are inclusive: block(0, 0, 3, 3) is the 16 pixels of a 4 by 4 square.
std::set<Pixel> block(int x0, int y0, int x1, int y1)
{
    std::set<Pixel> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

// The glow level of one pixel, written out independently of the canvas code.
double glowLevel(int x, int y, double cx, double cy, double radius, double strength, double aspect)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Distances are measured from pixel centres and scaled so the radius is 1; dividing the
    // vertical part by an aspect below 1 makes it count for more, squashing the glow vertically.
    const double dy = (y + 0.5 - cy) / aspect;
    const double dx = x + 0.5 - cx;
    const double d = std::sqrt(dy * dy + dx * dx) / radius;
    if (d >= 1)
        return 0;
    // The level is 6 times strength times (1 - d) squared, split into whole sixths q and a
    // remainder. The remainder times 16 is compared with this pixel's Bayer threshold to round up
    // or down. Example: v = 2.5 gives 8, so the level is 3/6 where the threshold is below 8 and
    // 2/6 elsewhere. With strength above 1 the level can exceed 1.
    const double v = 6 * (strength * ((1 - d) * (1 - d)));
    const double q = std::floor(v);
    return (v - q) * 16 > bayer[y % 4][x % 4] ? (q + 1) / 6 : q / 6;
}

} // namespace

class TestPixelCanvas : public QObject {
    Q_OBJECT
private slots:
    void newCanvasIsUnpainted()
    {
        PixelCanvas canvas(3, 2);
        // 3 by 2 pixels at four bytes each gives 24 bytes, all zero when nothing is painted.
        QCOMPARE(canvas.data(), std::vector<std::uint8_t>(24, 0));
        QVERIFY(paintedPixels(canvas).empty());
    }

    void setClipsAndGetReads()
    {
        PixelCanvas canvas(3, 2);
        for (auto [x, y] : {Pixel{-1, 0}, Pixel{3, 0}, Pixel{0, 2}, Pixel{0, -1}})
            canvas.set(x, y, red);
        QCOMPARE(canvas.data(), std::vector<std::uint8_t>(24, 0));
        canvas.set(2, 1, RGB(1, 2, 3));
        COMPARE_RGB(*canvas.get(2, 1), RGB(1, 2, 3));
        // Bytes are row-major, four per pixel: pixel (2, 1) starts at (1 * 3 + 2) * 4 = 20, and
        // its fourth byte, 23, becomes 255 once set.
        QCOMPARE(canvas.data()[(1 * 3 + 2) * 4 + 3], 255);
        QVERIFY(!canvas.get(3, 1));
        QVERIFY(!canvas.get(-1, 1));
        canvas.fill(RGB(4, 5, 6));
        QCOMPARE(paintedPixels(canvas), block(0, 0, 2, 1));
    }

    void drawsLines_data()
    {
        QTest::addColumn<QList<int>>("ends");
        QTest::addColumn<std::set<Pixel>>("expected");
        QTest::newRow("shallow") << QList{0, 0, 3, 1} << std::set<Pixel>{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
        QTest::newRow("one point") << QList{2, 2, 2, 2} << std::set<Pixel>{{2, 2}};
        QTest::newRow("backwards steep") << QList{1, 3, 0, 0} << std::set<Pixel>{{1, 3}, {1, 2}, {0, 1}, {0, 0}};
        // The line starts off the canvas; only its on-canvas pixels are drawn.
        QTest::newRow("clipped through the edge") << QList{-2, 0, 1, 0} << std::set<Pixel>{{0, 0}, {1, 0}};
        QTest::newRow("diagonal") << QList{3, 0, 0, 3} << std::set<Pixel>{{3, 0}, {2, 1}, {1, 2}, {0, 3}};
    }
    void drawsLines()
    {
        QFETCH(QList<int>, ends);
        QFETCH(std::set<Pixel>, expected);
        PixelCanvas canvas(5, 5);
        canvas.line(ends[0], ends[1], ends[2], ends[3], red);
        QCOMPARE(paintedPixels(canvas), expected);
    }

    void fillsPolygons_data()
    {
        QTest::addColumn<QList<CanvasPoint>>("points");
        QTest::addColumn<std::set<Pixel>>("expected");
        // The expected sets fill exactly the pixels whose centres lie inside: the 0 to 4 square
        // covers centres 0.5 to 3.5, the 1.2 to 1.4 sliver holds no centre, and the clipped square
        // reaches only centres 0.5 and 1.5.
        QTest::newRow("square") << QList<CanvasPoint>{{0, 0}, {4, 0}, {4, 4}, {0, 4}} << block(0, 0, 3, 3);
        QTest::newRow("two points") << QList<CanvasPoint>{{0, 0}, {4, 4}} << std::set<Pixel>{};
        QTest::newRow("sub-pixel sliver")
            << QList<CanvasPoint>{{1.2, 0}, {1.4, 0}, {1.4, 3}, {1.2, 3}} << std::set<Pixel>{};
        // A concave U: the row is filled between its outermost crossings, the notch too.
        QTest::newRow("outermost crossings only")
            << QList<CanvasPoint>{{0, 0}, {1, 0}, {1, 2}, {3, 2}, {3, 0}, {4, 0}, {4, 3}, {0, 3}} << block(0, 0, 3, 2);
        QTest::newRow("clipped") << QList<CanvasPoint>{{-3, -3}, {2, -3}, {2, 2}, {-3, 2}} << block(0, 0, 1, 1);
    }
    void fillsPolygons()
    {
        QFETCH(QList<CanvasPoint>, points);
        QFETCH(std::set<Pixel>, expected);
        PixelCanvas canvas(6, 6);
        canvas.poly(std::span<const CanvasPoint>(points.data(), points.size()), red);
        QCOMPARE(paintedPixels(canvas), expected);
    }

    void shadeCallbackSeesEveryXOfTheSpan()
    {
        PixelCanvas plain(6, 4);
        PixelCanvas shaded(6, 4);
        const std::initializer_list<CanvasPoint> square = {{-2, 0}, {4, 0}, {4, 2}, {-2, 2}};
        plain.poly(square, red);
        std::set<Pixel> seen;
        shaded.poly(square, red, [&](std::int64_t x, std::int64_t y) -> std::optional<RGB> {
            seen.insert({int(x), int(y)});
            return std::nullopt;
        });
        // A callback returning nullopt everywhere leaves the same bytes as no callback, yet it is
        // still called for every x from -2 to 3 on rows 0 and 1, off-canvas columns included.
        QCOMPARE(shaded.data(), plain.data());
        QCOMPARE(seen, block(-2, 0, 3, 1));

        shaded.poly(square, red, [](std::int64_t x, std::int64_t) -> std::optional<RGB> {
            return x == 1 ? std::optional(RGB(0, 9, 0)) : std::nullopt;
        });
        COMPARE_RGB(*shaded.get(1, 1), RGB(0, 9, 0));
        COMPARE_RGB(*shaded.get(2, 1), red);
    }

    void glowTouchesOnlyPaintedPixels()
    {
        PixelCanvas canvas(20, 20);
        canvas.glow(10, 10, 8, RGB(255, 255, 255), 1.0);
        QVERIFY(paintedPixels(canvas).empty());
    }

    void glowMatchesItsFormula_data()
    {
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("aspect");
        QTest::newRow("round") << 10.5 << 10.5 << 7.0 << 0.8 << 1.0;
        QTest::newRow("squashed") << 12.3 << 8.9 << 9.5 << 0.6 << 0.55;
        // A centre near a corner pushes the glow off the canvas, and strength 2.5 drives levels
        // above 1, which the check clamps to 1.
        QTest::newRow("strong, off the edge") << 1.0 << 19.0 << 12.0 << 2.5 << 0.55;
    }
    void glowMatchesItsFormula()
    {
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, radius);
        QFETCH(double, strength);
        QFETCH(double, aspect);
        const RGB base(40, 60, 80);
        const RGB light(250, 200, 100);
        PixelCanvas canvas(24, 20);
        canvas.fill(base);
        canvas.glow(cx, cy, radius, light, strength, aspect);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 24; ++x) {
                const double level = glowLevel(x, y, cx, cy, radius, strength, aspect);
                const RGB expected = level > 0 ? base.mix(light, std::min(level, 1.0)) : base;
                // Every pixel is painted by the fill, so get always returns a value here.
                if (!sameRGB(*canvas.get(x, y), expected))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void glowAtItsCentreUsesFullStrength()
    {
        PixelCanvas canvas(8, 8);
        canvas.fill(RGB(0, 0, 0));
        // d = 0 at the centre of pixel (4, 4): a = 0.5, v = 3, level exactly 3/6.
        canvas.glow(4.5, 4.5, 3, RGB(200, 200, 200), 0.5, 1.0);
        // Half of the way from 0 to 200 is 100 in each channel.
        COMPARE_RGB(*canvas.get(4, 4), RGB(100, 100, 100));
    }

    void exportsImageAndScaledPng()
    {
        PixelCanvas canvas(2, 2);
        canvas.set(0, 0, RGB(10, 20, 30));
        canvas.set(1, 1, RGB(200, 100, 50));
        const QImage image = canvas.image();
        QCOMPARE(image.size(), QSize(2, 2));
        QCOMPARE(image.pixel(0, 0), qRgba(10, 20, 30, 255));
        QCOMPARE(qAlpha(image.pixel(1, 0)), 0);

        const std::optional<QByteArray> png = canvas.png(3);
        QVERIFY(png);
        QImage decoded;
        QVERIFY(decoded.loadFromData(*png, "PNG"));
        // png(3) scales each pixel to a 3 by 3 block, so the 2 by 2 canvas becomes 6 by 6 and
        // unpainted pixels stay fully transparent.
        QCOMPARE(decoded.size(), QSize(6, 6));
        QVERIFY(decoded.hasAlphaChannel());
        QCOMPARE(decoded.depth(), 32);
        // A fixed resolution, so the same canvas gives the same bytes in every environment.
        QCOMPARE(decoded.dotsPerMeterX(), 3780);
        QCOMPARE(decoded.dotsPerMeterY(), 3780);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const QRgb expected = (x < 3 && y < 3) ? qRgba(10, 20, 30, 255)
                    : (x >= 3 && y >= 3)               ? qRgba(200, 100, 50, 255)
                                                       : qRgba(0, 0, 0, 0);
                QCOMPARE(decoded.pixel(x, y), expected);
            }
        }
        // A scale of 0 gives no PNG.
        QVERIFY(!canvas.png(0));
    }
};

QTEST_APPLESS_MAIN(TestPixelCanvas)
#include "test_pixel_canvas.moc"
