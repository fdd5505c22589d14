/*
 * Tests IsoRoom's sizes, its transparent background and the places it publishes, then checks drawn
 * details pixel by pixel: the sleep glyphs, curtain pleats, books, key caps, floor board joints
 * and the sky in the window. Most detail tests use the unlit palette, so drawn colours can be
 * compared exactly. spots() is filled by render(), so every test that reads it renders first.
 * Another test checks that compile-time hexColor agrees with RGB's text parser.
 */
#include "room/hex_color.h"
#include "room/iso_room.h"
#include "room_testing.h"
#include "tests/support/rgb_testing.h"

#include <algorithm>
#include <set>
#include <utility>

using namespace zaz;

using Pixel = std::pair<std::int64_t, std::int64_t>;
// Lets an optional pose serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<ActorPose>)

namespace {

// Scans every pixel; std::set keeps them ordered by x and then y, which std::includes in keyCaps
// relies on.
std::set<Pixel> pixelsOfColour(const PixelCanvas &canvas, RGB c)
{
    std::set<Pixel> out;
    for (std::int64_t y = 0; y < canvas.height(); ++y)
        for (std::int64_t x = 0; x < canvas.width(); ++x)
            if (isColour(canvas, x, y, c))
                out.insert({x, y});
    return out;
}

// Any other name, "day" or unknown, gives the day preset.
const IsoPalette &presetNamed(const QString &name)
{
    if (name == "evening")
        return IsoPalette::evening();
    if (name == "night")
        return IsoPalette::night();
    return IsoPalette::day();
}

} // namespace

class TestIsoRoom : public QObject {
    Q_OBJECT
private slots:
    void sizesFollowTheDensity_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("den");
        QTest::newRow("negative counts as 1") << -3 << 1;
        QTest::newRow("zero counts as 1") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
    }
    // A density below 1 is raised to 1; sizes and projection then scale linearly, so density 2
    // gives a 828 × 642 canvas with origin (360, 228) and half 48.
    void sizesFollowTheDensity()
    {
        QFETCH(int, density);
        QFETCH(int, den);
        const IsoRoom room(density, IsoPalette::day(), ActorPose::idle);
        QCOMPARE(room.density(), den);
        QCOMPARE(room.width(), 414 * den);
        QCOMPARE(room.height(), 321 * den);
        QCOMPARE(room.projection().originX, 180.0 * den);
        QCOMPARE(room.projection().originY, 114.0 * den);
        QCOMPARE(room.projection().half, 24.0 * den);
        // Nothing is published before render().
        QVERIFY(room.spots().empty());
    }

    // The room stands on a transparent background.
    void cornersStayTransparent_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<int>("density");
        for (const char *palette : {"day", "evening", "night"})
            for (int density : {1, 2})
                QTest::addRow("%s %d", palette, density) << QString(palette) << density;
    }
    void cornersStayTransparent()
    {
        QFETCH(QString, palette);
        QFETCH(int, density);
        IsoRoom room(density, presetNamed(palette), ActorPose::idle);
        const PixelCanvas canvas = room.render();
        QCOMPARE(canvas.width(), room.width());
        QCOMPARE(canvas.height(), room.height());
        // The canvas size must equal the room's, or these corners would point elsewhere.
        const std::int64_t right = canvas.width() - 1, bottom = canvas.height() - 1;
        for (const Pixel &corner : {Pixel{0, 0}, Pixel{right, 0}, Pixel{0, bottom}, Pixel{right, bottom}})
            QVERIFY2(!canvas.get(corner.first, corner.second),
                qPrintable(QString("corner %1, %2 is painted").arg(corner.first).arg(corner.second)));
    }

    // All four places are published whatever the pose, as the floor points of the tiles.
    void spotsAreTheFloorPointsOfThePlaces_data()
    {
        QTest::addColumn<std::optional<ActorPose>>("pose");
        QTest::newRow("no mascot") << std::optional<ActorPose>();
        QTest::newRow("idle") << std::optional(ActorPose::idle);
        QTest::newRow("bed") << std::optional(ActorPose::bed);
    }
    void spotsAreTheFloorPointsOfThePlaces()
    {
        QFETCH(std::optional<ActorPose>, pose);
        IsoRoom room(1, IsoPalette::day(), pose);
        // render() publishes the places even with no mascot.
        room.render();
        const std::map<std::string, CanvasPoint> &spots = room.spots();
        QCOMPARE(spots.size(), std::size_t{4});
        const std::pair<const char *, CanvasPoint> expected[] = {
            {"idle", {208.8, 234.0}}, {"desk", {244.8, 199.2}}, {"sofa", {220.8, 284.4}}, {"bed", {76.08, 183.24}}};
        for (const auto &[name, point] : expected) {
            QVERIFY2(spots.contains(name), name);
            QVERIFY(qAbs(spots.at(name).x - point.x) < 1e-9);
            QVERIFY(qAbs(spots.at(name).y - point.y) < 1e-9);
        }
        // The standing mascot's foot point truncates to (208, 234).
        QCOMPARE(static_cast<int>(spots.at("idle").x), 208);
    }

    // The "Z" glyphs rise over the bed: two while the eyes are open, a third, larger one in
    // the blink phase, none for any other pose.
    void sleepGlyphs_data()
    {
        QTest::addColumn<ActorPose>("pose");
        QTest::addColumn<int>("density");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<int>("glyphs");
        QTest::newRow("bed, density 1") << ActorPose::bed << 1 << false << 2;
        QTest::newRow("bed, density 1, blink") << ActorPose::bed << 1 << true << 3;
        QTest::newRow("bed, density 2") << ActorPose::bed << 2 << false << 2;
        QTest::newRow("bed, density 2, blink") << ActorPose::bed << 2 << true << 3;
        QTest::newRow("standing, blink") << ActorPose::idle << 2 << true << 0;
    }
    void sleepGlyphs()
    {
        QFETCH(ActorPose, pose);
        QFETCH(int, density);
        QFETCH(bool, blink);
        QFETCH(int, glyphs);
        IsoRoom room(density, unlitPalette(), pose, blink);
        const PixelCanvas canvas = room.render();
        // The glyph colour, matched exactly thanks to the unlit palette.
        const std::set<Pixel> lit = pixelsOfColour(canvas, RGB(0xff, 0xf3, 0xb8));

        const std::int64_t d = density;
        // The bed spot, truncated, anchors the glyph boxes.
        const std::int64_t x = static_cast<std::int64_t>(room.spots().at("bed").x);
        const std::int64_t y = static_cast<std::int64_t>(room.spots().at("bed").y);
        struct Glyph {
            std::int64_t left, top, size;
        };
        // Offsets and sizes scale with density; at density 1 the bed spot (76.08, 183.24) gives a
        // first box from (100, 117), 8 pixels high.
        const Glyph all[] = {
            {x + 24 * d, y - 66 * d, 8 * d}, {x + 37 * d, y - 87 * d, 12 * d}, {x + 55 * d, y - 114 * d, 16 * d}};
        std::size_t inGlyphs = 0;
        for (int g = 0; g < 3; ++g) {
            // Bars `size` wide and 2 × den thick; the diagonal, 2 × den wide and widening
            // to the right, reaches 2 × den − 1 columns past the bars.
            const Glyph &glyph = all[g];
            // For that first box at density 1, right = 100 + 8 + 0 = 108 and bottom = 117 + 7 =
            // 124.
            const std::int64_t right = glyph.left + glyph.size + 2 * d - 2;
            const std::int64_t bottom = glyph.top + glyph.size - 1;
            // Starting values lie past the box, so a box with no lit pixel leaves maxX at −1.
            std::int64_t minX = right + 1, maxX = -1, minY = bottom + 1, maxY = -1;
            for (const auto &[px, py] : lit) {
                if (px < glyph.left || px > right || py < glyph.top || py > bottom)
                    continue;
                ++inGlyphs;
                minX = std::min(minX, px), maxX = std::max(maxX, px);
                minY = std::min(minY, py), maxY = std::max(maxY, py);
            }
            // Glyphs beyond the expected count must not be drawn at all.
            if (g >= glyphs) {
                QCOMPARE(maxX, std::int64_t{-1});
                continue;
            }
            // A drawn glyph must fill its box exactly: every edge touched, nothing outside.
            QCOMPARE(minX, glyph.left);
            QCOMPARE(maxX, right);
            QCOMPARE(minY, glyph.top);
            QCOMPARE(maxY, bottom);
            // The bars are 2 × den thick: below the top bar the left column is free.
            QVERIFY(isColour(canvas, glyph.left, glyph.top, RGB(0xff, 0xf3, 0xb8)));
            QVERIFY(!isColour(canvas, glyph.left, glyph.top + 2 * d, RGB(0xff, 0xf3, 0xb8)));
        }
        // The boxes lie apart, so equal counts mean no pixel of the glyph colour lies outside
        // them.
        QCOMPARE(inGlyphs, lit.size());
    }

    // Pleats 2 × den wide repeat every 8 × den pixels in the order A, B, A, C from the
    // curtain's left edge.
    void curtainPleats_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<double>("curtainX");
        QTest::newRow("right curtain, density 1") << 1 << 7.4;
        QTest::newRow("left curtain, density 1") << 1 << 3.45;
        QTest::newRow("right curtain, density 2") << 2 << 7.4;
        QTest::newRow("left curtain, density 2") << 2 << 3.45;
    }
    void curtainPleats()
    {
        QFETCH(int, density);
        QFETCH(double, curtainX);
        // No mascot, so nothing stands in front of the curtains.
        IsoRoom room(density, unlitPalette(), std::nullopt);
        const PixelCanvas canvas = room.render();
        const RGB A(0xc9, 0x8a, 0x97), B(0xdd, 0xa3, 0xae), C(0xa8, 0x6f, 0x7d);
        const RGB cycle[] = {A, B, A, C};

        // The curtain is 0.55 room units wide on the back wall at height 3.5, about 13 pixels at
        // density 1; the scan uses the row of its left edge.
        const std::int64_t left = static_cast<std::int64_t>(room.projection().point(curtainX, 0.04, 3.5).x);
        const std::int64_t right = static_cast<std::int64_t>(room.projection().point(curtainX + 0.55, 0.04, 3.5).x);
        const std::int64_t row = static_cast<std::int64_t>(room.projection().point(curtainX, 0.04, 3.5).y);
        QVERIFY(isColour(canvas, left, row, IsoPalette::day().outline)); // the curtain's edges
        QVERIFY(isColour(canvas, right, row, IsoPalette::day().outline));
        // run counts finished pleats and picks the expected colour from the A, B, A, C cycle.
        int run = 0;
        std::int64_t runLength = 0;
        for (std::int64_t x = left + 1; x < right; ++x) {
            if (isColour(canvas, x, row, cycle[run % 4])) {
                ++runLength;
                continue;
            }
            // Every pleat but the last, cut by the right edge, is complete.
            QCOMPARE(runLength, 2 * std::int64_t{density});
            ++run;
            // The pixel that breaks a run is the first of the next pleat.
            runLength = 1;
            QVERIFY2(isColour(canvas, x, row, cycle[run % 4]),
                qPrintable(QString("column %1 breaks the pleat order").arg(x - left)));
        }
        // At least four changes of colour, so the whole cycle has been seen.
        QVERIFY(run >= 4);
    }

    // Books stand side by side; each shelf holds six and starts three colours further on.
    void booksOnTheShelves_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("shelf");
        QTest::addColumn<QList<int>>("colours");
        for (int density : {1, 2}) {
            QTest::addRow("bottom, density %d", density) << density << 0 << QList<int>{0, 1, 2, 3, 4, 5};
            QTest::addRow("middle, density %d", density) << density << 1 << QList<int>{3, 4, 5, 6, 7, 0};
            QTest::addRow("top, density %d", density) << density << 2 << QList<int>{6, 7, 0, 1, 2, 3};
        }
    }
    void booksOnTheShelves()
    {
        QFETCH(int, density);
        QFETCH(int, shelf);
        QFETCH(QList<int>, colours);
        // The eight book colours, in the order the data rows index them.
        const RGB books[] = {RGB(0x7d, 0x6b, 0xc4), RGB(0xd9, 0x7b, 0x8c), RGB(0x68, 0xb3, 0xa0), RGB(0xe0, 0xb4, 0x5c),
            RGB(0x5d, 0x8f, 0xd1), RGB(0xc4, 0xc4, 0xc4), RGB(0xb8, 0x65, 0x7a), RGB(0x88, 0xb0, 0x6a)};
        IsoRoom room(density, unlitPalette(), std::nullopt);
        const PixelCanvas canvas = room.render();

        // Walk along the foot of the row of books and note each book's colour, lit or not.
        const double zk = shelf * 2.9 / 3 + 0.35;
        QList<int> seen;
        // Sampling every 0.005 room units along y at x = 0.92 so no book is skipped.
        for (double y = 1.12; y < 3.1; y += 0.005) {
            const CanvasPoint p = room.projection().point(0.92, y, zk + 0.05);
            for (int i = 0; i < 8; ++i) {
                const auto px = static_cast<std::int64_t>(p.x), py = static_cast<std::int64_t>(p.y);
                // A book pixel is either its colour or that colour brightened by 1.15 on its lit
                // face.
                if (isColour(canvas, px, py, books[i]) || isColour(canvas, px, py, books[i].mul(1.15))) {
                    // Only a change of colour adds an entry, so repeated samples of one book count
                    // once.
                    if (seen.isEmpty() || seen.back() != i)
                        seen << i;
                    break;
                }
            }
        }
        QCOMPARE(seen, colours);
    }

    // Sixteen key caps, den × den each, in two staggered rows. The last ones lie beyond the
    // keyboard, where the mouse and the paper, drawn later, cover two of them.
    void keyCaps_data()
    {
        QTest::addColumn<int>("density");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }
    void keyCaps()
    {
        QFETCH(int, density);
        IsoRoom room(density, unlitPalette(), std::nullopt);
        const PixelCanvas canvas = room.render();
        const RGB key(0xb8, 0xb5, 0xc4);
        const double ox = room.projection().originX, oy = room.projection().originY, h = room.projection().half;
        // The anchor is the projection of room point (4.4, 0.95) at height 1.67, written out term
        // by term.
        const auto x0 = static_cast<std::int64_t>(ox + 3.45 * h);
        const auto y0 = static_cast<std::int64_t>((oy + 5.35 * h * 0.5) + (-1.67) * h);
        const std::int64_t d = density;
        std::set<Pixel> caps;
        // Cap r of row c sits (5r + 2c, 2r + 3c) × den from the anchor, so at density 1 the second
        // row starts at (2, 3).
        for (std::int64_t r = 0; r < 8; ++r)
            for (std::int64_t c = 0; c < 2; ++c)
                for (std::int64_t a = 0; a < d; ++a)
                    for (std::int64_t b = 0; b < d; ++b)
                        caps.insert({x0 + (5 * r + 2 * c) * d + b, y0 + (2 * r + 3 * c) * d + a});
        // 16 · den² distinct pixels means no two caps overlap.
        QCOMPARE(caps.size(), std::size_t(16 * d * d));

        const std::set<Pixel> keyPixels = pixelsOfColour(canvas, key);
        // Every key-coloured pixel on the canvas lies on some cap.
        QVERIFY(std::includes(caps.begin(), caps.end(), keyPixels.begin(), keyPixels.end()));
        const RGB mouse(0xe4, 0xe2, 0xea), paper(255, 255, 255);
        std::set<Pixel> covered;
        // Each cap pixel not in the key colour must show the mouse or the paper in one of its
        // three face shades.
        for (const Pixel &p : caps) {
            if (keyPixels.contains(p))
                continue;
            covered.insert(p);
            bool onMouseOrPaper = false;
            for (const RGB &c : {mouse, paper})
                for (double face : {1.06, 0.84, 0.66})
                    onMouseOrPaper = onMouseOrPaper || isColour(canvas, p.first, p.second, c.mul(face));
            QVERIFY2(onMouseOrPaper, qPrintable(QString("key cap pixel %1, %2").arg(p.first).arg(p.second)));
        }
        // The sixth cap of the second row lies under the mouse, its last one under the paper.
        QVERIFY(covered.contains({x0 + 27 * d, y0 + 13 * d}));
        QVERIFY(covered.contains({x0 + 37 * d, y0 + 17 * d}));
    }

    // Board joints run down the middle of every tile, from one pixel below its top corner;
    // the tile colour's tint follows the column.
    void floorBoardJoints_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("tileX");
        QTest::addColumn<int>("tileY");
        QTest::addColumn<double>("tint");
        for (int density : {1, 2}) {
            QTest::addRow("column 0, density %d", density) << density << 0 << 0 << 0.98;
            QTest::addRow("column 1, density %d", density) << density << 1 << 0 << 1.0;
            QTest::addRow("column 8, density %d", density) << density << 8 << 4 << 1.01;
        }
    }
    void floorBoardJoints()
    {
        QFETCH(int, density);
        QFETCH(int, tileX);
        QFETCH(int, tileY);
        QFETCH(double, tint);
        IsoRoom room(density, unlitPalette(), std::nullopt);
        const PixelCanvas canvas = room.render();
        // −0.0625 · 0.16 = −0.01, so tile (8, 4) darkens to 0.88 of floorA before the column tint
        // 1.01.
        const RGB tile = unlitPalette().floorA.mul(tint * ((tileX + tileY) * -0.0625 * 0.16 + 1.0));
        const RGB joint = tile.mul(0.86);

        const IsoProjection &proj = room.projection();
        // The tile's top corner: the joint column and the row it starts below.
        const auto x = static_cast<std::int64_t>(proj.point(tileX, tileY).x);
        const auto corner = static_cast<std::int64_t>(proj.point(tileX, tileY).y);
        // The corner pixel itself is not a joint.
        QVERIFY(!isColour(canvas, x, corner, joint));
        // Along the walls the contact strips cover the upper half of the tiles; elsewhere the
        // joint starts right below the corner.
        const bool byTheWall = tileX == 0 || tileY == 0;
        // By the wall the joint shows only from the row below the tile's centre.
        const auto from =
            byTheWall ? static_cast<std::int64_t>(proj.point(tileX + 0.5, tileY + 0.5).y) + 1 : corner + 1;
        // The joint stops one row above the tile's bottom corner.
        const auto to = static_cast<std::int64_t>(proj.point(tileX + 1, tileY + 1).y) - 1;
        for (std::int64_t y = from; y <= to; ++y)
            QVERIFY2(isColour(canvas, x, y, joint), qPrintable(QString("row %1 below the corner").arg(y - corner)));
    }

    // Fixed colours are read at compile time; they must agree with the text parser.
    void hexColoursMatchTheTextParser()
    {
        // "#9A6a48" mixes upper- and lower-case digits, so both spellings are checked against the
        // parser.
        constexpr RGB compiled[] = {hexColor("#000000"), hexColor("#fff2c8"), hexColor("#9A6a48"), hexColor("#b8b5c4")};
        const char *texts[] = {"#000000", "#fff2c8", "#9A6a48", "#b8b5c4"};
        for (int i = 0; i < 4; ++i)
            COMPARE_RGB(compiled[i], RGB(texts[i]));
    }

    // Clouds by daylight, stars without it.
    void skyInTheWindow_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("clouds");
        QTest::newRow("day") << "day" << true;
        QTest::newRow("evening") << "evening" << true;
        QTest::newRow("night") << "night" << false;
    }
    // The glass spans x from 4.2 to 7.2 on the back wall (y = 0), between heights 1.9 and 3.8.
    void skyInTheWindow()
    {
        QFETCH(QString, palette);
        QFETCH(bool, clouds);
        IsoRoom room(1, presetNamed(palette), std::nullopt);
        const PixelCanvas canvas = room.render();
        const IsoProjection &proj = room.projection();
        // Inside the glass, two pixels clear of its edges.
        int white = 0, stars = 0;
        const auto left = static_cast<std::int64_t>(proj.point(4.2, 0, 3.8).x) + 2;
        const auto right = static_cast<std::int64_t>(proj.point(7.2, 0, 3.8).x) - 2;
        for (std::int64_t x = left; x <= right; ++x) {
            // On the back wall screenX = originX + x · half, so a column maps back to its x along
            // the wall.
            const double along = (x - proj.originX) / proj.half;
            const auto top = static_cast<std::int64_t>(proj.point(along, 0, 3.8).y) + 2;
            const auto bottom = static_cast<std::int64_t>(proj.point(along, 0, 1.9).y) - 2;
            for (std::int64_t y = top; y <= bottom; ++y) {
                // White counts as cloud; either star colour counts as a star.
                white += isColour(canvas, x, y, RGB(255, 255, 255));
                stars += isColour(canvas, x, y, RGB(0xff, 0xf4, 0xc0)) || isColour(canvas, x, y, RGB(0xc9, 0xd4, 0xff));
            }
        }
        QCOMPARE(white > 0, clouds);
        QCOMPARE(stars > 0, !clouds);
    }
};

QTEST_APPLESS_MAIN(TestIsoRoom)
#include "test_iso_room.moc"
