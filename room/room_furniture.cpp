// The furniture: every piece is a stack of boxes with three lit faces.
#include "room/iso_room.h"

#include "room/hex_color.h"
#include "room/room_drawing.h"

#include <algorithm>
#include <array>

namespace zaz {

using RoomDrawing::ditherAt;
using RoomDrawing::toInt;

// Paints the three visible faces of a box at (x, y, z) measuring w × d × h: the top at z + h, the
// face at y + d and the face at x + w. Each face is the colour times the palette's ambient level
// times 1.06, 0.84 and 0.66, so the top is brightest and the x + w face darkest. topColor replaces
// the colour of the top only.
void IsoRoom::box(PixelCanvas &canvas, double x, double y, double z, double w, double d, double h, RGB color,
    bool outline, std::optional<RGB> topColor)
{
    const double a = m_palette.ambient;
    const double z1 = z + h;
    // With ambient 1.0 the top is the colour × 1.06. With ambient 0.5 it is the colour × 0.53.
    const RGB topFace = topColor.value_or(color).mul(a * 1.06);
    canvas.poly({point(x, y, z1), point(x + w, y, z1), point(x + w, y + d, z1), point(x, y + d, z1)}, topFace);
    canvas.poly({point(x, y + d, z1), point(x + w, y + d, z1), point(x + w, y + d, z), point(x, y + d, z)},
        color.mul(a * 0.84));
    canvas.poly({point(x + w, y, z1), point(x + w, y + d, z1), point(x + w, y + d, z), point(x + w, y, z)},
        color.mul(a * 0.66));
    // Without an outline, the corner line and the highlight rows below are skipped too.
    if (!outline)
        return;

    // The ring over the top's front edges and the front corner; the side face's right and
    // lower edges stay without a line.
    const std::array<CanvasPoint, 6> q{point(x, y, z1), point(x + w, y, z1), point(x + w, y + d, z1),
        point(x + w, y + d, z), point(x, y + d, z), point(x, y + d, z1)};
    // The modulo closes the ring: at i = 5, q[5] is joined back to q[0], which gives six segments.
    for (std::size_t i = 0; i < q.size(); ++i)
        line(canvas, q[i], q[(i + 1) % q.size()], m_palette.outline);
    // The front vertical edge, from the top's corner at x + w, y + d down to its foot. Both ends
    // take q[2].x so the line is exactly vertical. It uses half the ambient-scaled colour, not the
    // outline colour.
    canvas.line(toInt(q[2].x), toInt(q[2].y), toInt(q[2].x), toInt(q[3].y), color.mul(a * 0.5));
    // A highlight one pixel row per density step above the top's two front edges.
    const RGB highlight = topFace.mul(1.08);
    // k runs from 1 to m_density, so at density 2 the rows sit 1 and 2 pixels above the edges. A
    // density below 1 draws none.
    for (std::int64_t k = 1; k <= m_density; ++k) {
        canvas.line(toInt(q[5].x), toInt(q[5].y) - k, toInt(q[2].x), toInt(q[2].y) - k, highlight);
        canvas.line(toInt(q[2].x), toInt(q[2].y) - k, toInt(q[1].x), toInt(q[1].y) - k, highlight);
    }
}

// Only the shadow, the body, and the x + w plane of the dark back panels follow the parameters.
// The boards, books and the items on top use fixed room coordinates.
void IsoRoom::shelf(PixelCanvas &canvas, double x, double y, double w, double d, double h)
{
    // Spine colours, picked with n % 8 so the sequence wraps after eight books.
    static constexpr std::array<RGB, 8> books{
        hexColor("#7d6bc4"),
        hexColor("#d97b8c"),
        hexColor("#68b3a0"),
        hexColor("#e0b45c"),
        hexColor("#5d8fd1"),
        hexColor("#c4c4c4"),
        hexColor("#b8657a"),
        hexColor("#88b06a"),
    };
    const double a = m_palette.ambient;
    const double ox = m_projection.originX;
    const double half = m_projection.half;
    const std::int64_t den = m_density;
    constexpr RGB wood = hexColor("#9a6a48");

    // The shadow goes down before the body so it only darkens the floor, and the body is then
    // painted over its own part of it.
    shadow(x, y, w, d, 0.35);
    box(canvas, x, y, 0, w, d, h, wood);
    for (int k = 0; k < 3; ++k) {
        // For k = 0, 1, 2 this gives 0.35, about 1.317 and about 2.283, so the shelves are 0.967
        // apart.
        const double zk = double(k) * 2.9 / 3 + 0.35;
        // top is zk + 0.767, for example 1.117 on the lowest shelf.
        const double top = (zk + 0.9666666666666667) + (-0.2);
        // The dark back of each compartment lies on the body's x + w plane between y 1.1 and 3.1.
        // It is painted before the board and the books so they cover it.
        canvas.poly({point(x + w, 1.1, zk), point(x + w, 3.1, zk), point(x + w, 3.1, top), point(x + w, 1.1, top)},
            hexColor("#6e4a32").mul(a * 0.7));
        // The board's top face ends exactly at zk (zk − 0.08 + 0.08), which is where the books
        // stand.
        box(canvas, 0.05, 1.05, zk + (-0.08), 0.85, 2.1, 0.08, wood.mul(0.9), false);

        // Books stand side by side along y until the board is full; each shelf starts
        // three colours further on.
        double y0 = 1.15;
        // Shelf k starts with colour 3k, so shelf 1 opens with the fourth colour and shelf 2 with
        // the seventh.
        int n = 3 * k;
        // A do-while loop, so every shelf gets at least one book.
        do {
            const RGB c = books[static_cast<std::size_t>(n % 8)].mul(a);
            const RGB lit = c.mul(1.15);
            // The thickness along y alternates with n's parity between 0.22 and 0.30.
            const double t = 0.22 + 0.08 * double(n % 2);
            // The space up to top, less 0.15, is about 0.617. The height then cycles with n % 3
            // through 0.617, 0.497 and 0.377.
            const double ht = ((top - zk) + (-0.15)) + double(n % 3) * (-0.12);
            // The spine is lit except for a den-wide strip along its right-hand edge.
            const std::int64_t rightEdge = toInt(ox + half * (((x + w) + 0.02) - y0));
            canvas.poly(
                {point(0.92, y0, zk), point(0.92, y0 + t, zk), point(0.92, y0 + t, zk + ht), point(0.92, y0, zk + ht)},
                c, [=](std::int64_t px, std::int64_t) -> RGB { return px - rightEdge > -den ? c : lit; });
            // The next book starts 0.05 after this one ends.
            y0 = (t + 0.05) + y0;
            ++n;
        } while (y0 + 0.3 < 3.1);
    }

    // On top: two lying books and a small potted plant.
    boxes(canvas,
        {
            {0.15, 1.3, 3.4, 0.5, 0.7, 0.12, hexColor("#d97b8c"), true},
            {0.2, 1.35, 3.52, 0.45, 0.6, 0.1, hexColor("#e0b45c"), true},
            {0.3, 2.5, 3.4, 0.3, 0.3, 0.25, hexColor("#b06a4a"), true},
            {0.28, 2.45, 3.65, 0.34, 0.4, 0.2, hexColor("#5faa6c"), false},
        });
}

void IsoRoom::lamp(PixelCanvas &canvas)
{
    // When lampOn is set, the shade takes the warmer, brighter colour.
    const RGB shade = m_palette.lampOn ? hexColor("#ffe0a0") : hexColor("#e8d7b0");
    boxes(canvas,
        {
            {0.4, 3.35, 0, 0.5, 0.5, 0.08, hexColor("#3a3a44"), false},      // foot
            {0.61, 3.56, 0.08, 0.08, 0.08, 2.3, hexColor("#55555f"), false}, // pole
            {0.35, 3.3, 2.3, 0.6, 0.6, 0.5, shade, true},
            {0.42, 3.37, 2.8, 0.46, 0.46, 0.06, shade.mul(0.9), false}, // cap
        });
    // This queues a glow only when lampOn is set; otherwise the call adds nothing.
    lampLight();
}

void IsoRoom::bed(PixelCanvas &canvas)
{
    constexpr RGB frame = hexColor("#7a5a40");
    constexpr RGB linen = hexColor("#efece0");
    constexpr RGB pillow = hexColor("#cdc3ea");
    constexpr RGB blanket = hexColor("#8f7fcf");

    // Shadow first, so the frame is painted over it.
    shadow(0, 4.0, 3.2, 2.1, 0.35);
    boxes(canvas,
        {
            {0, 4.0, 0, 3.2, 2.1, 0.55, frame, true},
            {0, 4.0, 0, 0.12, 2.1, 1.5, frame, true}, // headboard
            {0.12, 4.15, 0.9, 0.05, 1.8, 0.45, frame.mul(1.15), false},
            {0.05, 4.05, 0.55, 3.1, 2.0, 0.25, linen, false}, // mattress
            {0.15, 4.3, 0.8, 0.6, 1.5, 0.18, pillow.mul(0.95), false},
            {0.2, 4.38, 0.98, 0.5, 1.34, 0.12, pillow, false},
        });
    // The sleeping mascot lies between the pillows and the blanket.
    actor(ActorPose::bed, 0.0, -19.0 * m_density);
    // The blanket's top is at 0.8 + 0.25 = 1.05.
    box(canvas, 0.9, 4.05, 0.8, 2.25, 2.0, 0.25, blanket, false);
    const RGB stripe = hexColor("#7666b8").mul(m_palette.ambient);
    for (int k = 0; k < 3; ++k)
        line(canvas, point(k * 0.55 + 1.3, 4.1, 1.05), point((k * 0.55 + 1.3) + 0.15, 5.95, 1.05), stripe);
    // The sheet is 0.27 high against the blanket's 0.25, so it stands 0.02 above the blanket along
    // the head end.
    box(canvas, 0.9, 4.05, 0.8, 0.18, 2.0, 0.27, linen, false); // the turned-down sheet
    // This compares false when m_pose is empty, so an unset pose draws neither the body nor the
    // glyphs.
    if (m_pose == ActorPose::bed) {
        box(canvas, 1.0, 4.5, 1.05, 1.9, 1.1, 0.28, blanket.mul(1.12), false); // the body under the blanket
        sleepGlyphs(canvas);
    }
}

// The parameters place only the shadow and the desktop at height h. The legs, monitor, keyboard
// and small items use fixed coordinates.
void IsoRoom::desk(PixelCanvas &canvas, double x, double y, double w, double d, double h)
{
    constexpr RGB dark = hexColor("#3a3a44");
    constexpr RGB keyboard = hexColor("#e4e2ea");
    const RGB screen = m_palette.lampOn ? hexColor("#a7d5ff") : hexColor("#cde6f6");
    const double ox = m_projection.originX;
    const double oy = m_projection.originY;
    const double half = m_projection.half;

    shadow(x, y, w, d, 0.25);
    static constexpr std::array<FloorPoint, 4> legs{{{3.5, 0.25}, {6.05, 0.25}, {3.5, 1.05}, {6.05, 1.05}}};
    for (const FloorPoint &leg : legs)
        box(canvas, leg.x, leg.y, 0, 0.15, 0.15, h, hexColor("#4a3b3a"), false);
    boxes(canvas,
        {
            {x, y, h, w, d, 0.12, hexColor("#b98a60"), true},
            {4.6, 0.45, 1.62, 0.5, 0.35, 0.08, dark, false}, // monitor foot
            {4.8, 0.57, 1.7, 0.1, 0.1, 0.3, dark, false},    // monitor neck
            {4.15, 0.55, 2.0, 1.4, 0.1, 0.95, hexColor("#2e2e38"), true},
        });

    // The screen fades towards its bottom, with fine diagonal scan lines.
    const double y0 = point(4.23, 0.65, 2.87).y;
    // y0 is the screen row of the screen's top edge and y1 that of its bottom, so t below runs
    // from 0 at the top to 1 at the bottom.
    const double y1 = point(4.23, 0.65, 2.08).y;
    const RGB faded = screen.mul(0.82);
    canvas.poly({point(4.23, 0.65, 2.08), point(5.47, 0.65, 2.08), point(5.47, 0.65, 2.87), point(4.23, 0.65, 2.87)},
        screen, [=](std::int64_t px, std::int64_t py) -> RGB {
            // The max keeps the divisor at least 1 when the screen is less than a pixel tall.
            const double t = (double(py) - y0) / std::max(y1 - y0, 1.0);
            // About t × 16 of every 16 pixels take the faded colour. For example, at mid-height (t
            // = 0.5), half of them do.
            const RGB base = t * 16.0 > double(ditherAt(px, py)) ? faded : screen;
            // A pixel whose px + py is a multiple of 5 is 6% darker, which forms the diagonal
            // lines.
            return (px + py) % 5 == 0 ? base.mul(0.94) : base;
        });
    // A brighter pane set 0.01 in front of the screen plane so it is painted over the gradient.
    canvas.poly({point(4.35, 0.64, 2.25), point(5.0, 0.64, 2.25), point(5.0, 0.64, 2.7), point(4.35, 0.64, 2.7)},
        screen.mul(1.1));
    // This adds a light only when lampOn is set.
    monitorLight();

    box(canvas, 4.35, 0.9, 1.62, 0.95, 0.28, 0.05, keyboard, false);
    // Sixteen den × den key caps in two staggered rows, from point(4.4, 0.95, 1.67).
    const std::int64_t x0 = toInt(ox + 3.45 * half);
    const std::int64_t y0Keys = toInt((oy + 5.35 * half * 0.5) + (-1.67) * half);
    // Each step of r moves a key 5 den right and 2 den down, and the second row (c = 1) shifts 2
    // den right and 3 den down. At den 1, key r = 1, c = 1 starts at (x0 + 7, y0Keys + 5).
    for (std::int64_t r = 0; r < 8; ++r)
        for (std::int64_t c = 0; c < 2; ++c)
            for (std::int64_t a = 0; a < m_density; ++a)
                for (std::int64_t b = 0; b < m_density; ++b)
                    canvas.set(x0 + (5 * r + 2 * c) * m_density + b, y0Keys + (2 * r + 3 * c) * m_density + a,
                        hexColor("#b8b5c4"));
    boxes(canvas,
        {
            {5.45, 0.95, 1.62, 0.18, 0.25, 0.07, keyboard, false},           // mouse
            {5.75, 0.5, 1.62, 0.45, 0.4, 0.05, hexColor("#ffffff"), false},  // paper
            {3.7, 0.75, 1.62, 0.25, 0.25, 0.28, hexColor("#d97b8c"), false}, // mug
        });
}

void IsoRoom::chair(PixelCanvas &canvas)
{
    constexpr RGB dark = hexColor("#3a3a44");
    // The shadow matches the seat's footprint at 4.55, 1.6, 0.7 × 0.7.
    shadow(4.55, 1.6, 0.7, 0.7, 0.2);
    boxes(canvas,
        {
            {4.85, 1.9, 0, 0.12, 0.12, 0.6, dark, false},                // post
            {4.65, 1.7, 0.02, 0.5, 0.5, 0.05, dark, false},              // foot, over the post's foot
            {4.55, 1.6, 0.6, 0.7, 0.7, 0.14, hexColor("#6c5b8f"), true}, // seat
        });
    // The seated mascot is between the seat and the backrest.
    actor(ActorPose::desk, 0.0, -15.0 * m_density);
    // The backrest starts at the seat's top, 0.6 + 0.14 = 0.74, and is painted over the mascot.
    box(canvas, 4.55, 2.18, 0.74, 0.7, 0.12, 0.75, hexColor("#5a4b7a"));
}

// x and y position only the leaves. The pot, soil and stem are fixed at 8.0, 0.2.
void IsoRoom::plant(PixelCanvas &canvas, double x, double y)
{
    struct Leaf {
        double dx, dy, z, s;
    };
    static constexpr std::array<Leaf, 6> leaves{{
        {-0.35, 0.1, 1.5, 0.55},
        {0.4, -0.2, 1.7, 0.5},
        {0.05, 0.45, 1.9, 0.5},
        {-0.1, -0.4, 1.3, 0.45},
        {0.3, 0.35, 2.1, 0.4},
        {-0.25, -0.15, 2.0, 0.38},
    }};
    const double a = m_palette.ambient;

    shadow(8.0, 0.2, 0.7, 0.7, 0.3);
    box(canvas, 8.0, 0.2, 0, 0.7, 0.7, 0.7, hexColor("#b06a4a"));
    box(canvas, 8.05, 0.25, 0.7, 0.6, 0.6, 0.06, hexColor("#5a3d2e"), false);  // soil
    box(canvas, 8.28, 0.48, 0.7, 0.14, 0.14, 1.3, hexColor("#4f7a4a"), false); // stem
    for (const Leaf &leaf : leaves) {
        // Upper leaves are lighter. The top colour is dimmed by the ambient light here and
        // once more by the box.
        const bool upper = leaf.z > 1.8;
        const RGB color = upper ? hexColor("#5faa6c") : hexColor("#3f8a52");
        const RGB top = (upper ? hexColor("#7fc78a") : hexColor("#5faa6c")).mul(a);
        // Each leaf is an s × s square centred on (x + dx, y + dy) and 0.16 thick.
        box(canvas, x + leaf.dx - leaf.s * 0.5, y + leaf.dy - leaf.s * 0.5, leaf.z, leaf.s, leaf.s, 0.16, color, true,
            top);
    }
}

void IsoRoom::sofa(PixelCanvas &canvas)
{
    constexpr RGB cover = hexColor("#7f8fc9");
    constexpr RGB cushion = hexColor("#9fb0e2");
    shadow(6.9, 5.4, 2.0, 1.2, 0.35);
    boxes(canvas,
        {
            {6.9, 5.4, 0, 2.0, 1.2, 0.45, cover, true},           // base
            {7.15, 5.7, 0.45, 0.725, 0.85, 0.18, cushion, true},  // left seat cushion
            {7.925, 5.7, 0.45, 0.725, 0.85, 0.18, cushion, true}, // right seat cushion
            {6.9, 5.4, 0.45, 2.0, 0.3, 0.6, cover, true},         // backrest
            {6.95, 5.42, 0.5, 1.9, 0.2, 0.5, cover.mul(1.08), false},
            {6.9, 5.4, 0.45, 0.25, 1.2, 0.35, cover, true},  // left arm
            {8.65, 5.4, 0.45, 0.25, 1.2, 0.35, cover, true}, // right arm
        });
    // The seam runs along the cushions' front edge (5.7 + 0.85 = 6.55) at their top (0.45 + 0.18 =
    // 0.63).
    line(canvas, point(7.15, 6.55, 0.63), point(8.65, 6.55, 0.63), hexColor("#6a79b3").mul(m_palette.ambient));
    // The pillow rests on the left cushion's top at 0.63.
    box(canvas, 7.2, 5.75, 0.63, 0.45, 0.45, 0.3, hexColor("#f0c6a8")); // throw pillow
    // The mascot comes last, so it is drawn over the whole sofa, and only when the pose is sofa.
    actor(ActorPose::sofa, 0.0, -14.0 * m_density);
}

void IsoRoom::coffeeTable(PixelCanvas &canvas)
{
    shadow(5.2, 5.6, 1.0, 0.8, 0.25);
    // The cup and booklet stand at 0.64, the table's top at 0.6 plus the 0.04 top slab.
    boxes(canvas,
        {
            {5.2, 5.6, 0, 1.0, 0.8, 0.6, hexColor("#a6785a"), true},
            {5.25, 5.65, 0.6, 0.9, 0.7, 0.04, hexColor("#c79a73"), false},
            {5.55, 5.85, 0.64, 0.25, 0.25, 0.3, hexColor("#f3f1ee"), true}, // cup
            {5.8, 6.05, 0.64, 0.3, 0.22, 0.06, hexColor("#e7d9b8"), false}, // booklet
        });
}

} // namespace zaz
