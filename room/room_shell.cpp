// The room's shell: the two walls and the wooden floor.
#include "room/iso_room.h"

#include "room/room_drawing.h"

#include <algorithm>

using RoomDrawing::ditherAt;
using RoomDrawing::toInt;

void IsoRoom::drawWalls(PixelCanvas &canvas)
{
    const double ox = proj_.originX;
    const double oy = proj_.originY;
    const double h = proj_.half;
    const RGB wall = palette_.wall;
    const RGB wallDark = palette_.wallDark;
    const RGB outline = palette_.outline;
    const std::int64_t den = den_;

    // Both walls darken towards the floor: a dithered ramp that starts 60 × den pixels
    // above the back corner and is complete at floor level.
    const double D = 60.0 * den;
    auto ramp = [D, oy](std::int64_t px, std::int64_t py) {
        const double t = ((D - oy) + double(py)) / D;
        const double level = t < 1.0 ? (std::max(t, 0.0) * 0.3) * 16.0 : 4.8;
        return level > double(ditherAt(px, py));
    };

    // Vertical stripes 5 × den wide, every third one darker.
    const RGB leftStripe = wall.mul(0.86), leftPlain = wall.mul(0.9);
    const RGB leftStripeDark = leftStripe.mul(0.9), leftPlainDark = leftPlain.mul(0.9);
    canvas.poly({P(0, 0), P(0, 7), P(0, 7, 4.4), P(0, 0, 4.4)}, wall,
                [&](std::int64_t px, std::int64_t py) -> std::optional<RGB> {
                    const bool stripe = ((px + 2 * den) / (5 * den)) % 3 == 0;
                    if (ramp(px, py))
                        return stripe ? leftStripeDark : leftPlainDark;
                    return stripe ? leftStripe : leftPlain;
                });
    const RGB backStripe = wall.mul(0.96), backPlain = wall;
    const RGB backStripeDark = backStripe.mul(0.9), backPlainDark = backPlain.mul(0.9);
    canvas.poly({P(0, 0), P(9, 0), P(9, 0, 4.4), P(0, 0, 4.4)}, wall,
                [&](std::int64_t px, std::int64_t py) -> std::optional<RGB> {
                    const bool stripe = (px / (5 * den)) % 3 == 0;
                    if (ramp(px, py))
                        return stripe ? backStripeDark : backPlainDark;
                    return stripe ? backStripe : backPlain;
                });

    // Skirting boards and the rail.
    canvas.poly({P(0, 0), P(0, 7), P(0, 7, 0.22), P(0, 0, 0.22)}, wallDark.mul(0.8));
    canvas.poly({P(0, 0), P(9, 0), P(9, 0, 0.22), P(0, 0, 0.22)}, wallDark.mul(0.88));
    line(canvas, P(0, 0, 2.9), P(0, 7, 2.9), wallDark.mul(0.92));
    line(canvas, P(0, 0, 2.9), P(9, 0, 2.9), wallDark.mul(0.92));

    // Top edges and the corner.
    line(canvas, P(0, 7, 4.4), P(0, 0, 4.4), outline);
    line(canvas, P(0, 0, 4.4), P(9, 0, 4.4), outline);
    canvas.line(toInt(ox), toInt(P(0, 0, 4.4).y), toInt(ox), toInt(oy), outline.mul(1.4));

    // The cut ends of the walls, screen-aligned and 0.7 × h wide, then the wall tops.
    const double leftEnd = ox - 7.7 * h;
    const double rightEnd = ox + 9.7 * h;
    canvas.poly({P(0, 7), {leftEnd, P(0, 7).y}, {leftEnd, P(0, 7, 4.4).y}, P(0, 7, 4.4)}, wallDark.mul(0.7));
    canvas.poly({P(9, 0), {rightEnd, P(9, 0).y}, {rightEnd, P(9, 0, 4.4).y}, P(9, 0, 4.4)}, wallDark.mul(0.8));
    const RGB top = wallDark.mul(1.05);
    canvas.poly({P(0, 0, 4.4), P(0, 7, 4.4), {leftEnd, P(0, 7, 4.4).y}, {ox - 0.7 * h, P(0, 0, 4.4).y}}, top);
    canvas.poly({P(0, 0, 4.4), P(9, 0, 4.4), {rightEnd, P(9, 0, 4.4).y}, {ox + 0.7 * h, P(0, 0, 4.4).y}}, top);
}

void IsoRoom::drawFloor(PixelCanvas &canvas)
{
    static constexpr double tint[5] = {1.0, 0.96, 1.03, 0.98, 1.01};
    const std::int64_t den = den_;
    const std::int64_t board = 24 * den;
    const std::int64_t darkGrain = 29 * den * den;
    const std::int64_t lightGrain = 37 * den * den;

    for (int y = 0; y <= 6; ++y) {
        for (int x = 0; x <= 8; ++x) {
            // The tint follows the column; the floor darkens by 0.01 per step of x + y.
            const double f = tint[(7 * x + 3) % 5] * ((double(x + y) * -0.0625) * 0.16 + 1.0);
            const RGB c = palette_.floorA.mul(f);
            const RGB joint = c.mul(0.86), dark = c.mul(0.93), light = c.mul(1.05);
            const CanvasPoint a = P(x, y);
            const std::int64_t ax = toInt(a.x), ay = toInt(a.y);
            canvas.poly({a, P(x + 1, y), P(x + 1, y + 1), P(x, y + 1)}, c,
                        [=](std::int64_t px, std::int64_t py) -> std::optional<RGB> {
                            const std::int64_t dx = px - ax;
                            const std::int64_t dy = py - ay;
                            if (dx % board == 0 && dy > 0)
                                return joint; // the joint between two boards
                            if ((3 * dx + 7 * dy + 5 * x) % darkGrain == 0)
                                return dark;
                            if ((5 * dx + 3 * dy + 11 * y) % lightGrain == 0)
                                return light;
                            return std::nullopt;
                        });
        }
    }

    // Half-tone contact shadows along the foot of both walls.
    auto contact = [&canvas](std::int64_t px, std::int64_t py) -> std::optional<RGB> {
        const std::optional<RGB> e = canvas.get(px, py);
        if (!e)
            return std::nullopt;
        return ditherAt(px, py) < 8 ? e->mul(0.8) : *e;
    };
    const RGB black(0, 0, 0);
    canvas.poly({P(0, 0), P(9, 0), P(9, 0.45), P(0, 0.45)}, black, contact);
    canvas.poly({P(0, 0), P(0, 7), P(0.45, 7), P(0.45, 0)}, black, contact);
}

void IsoRoom::drawFloorEdge(PixelCanvas &canvas)
{
    const RGB outline = palette_.outline;
    line(canvas, P(0, 7), P(9, 7), outline);
    line(canvas, P(9, 7), P(9, 0), outline);
    canvas.poly({P(0, 7), P(9, 7), P(9, 7.3, -0.18), P(0, 7.3, -0.18)}, outline.mul(1.6));
    canvas.poly({P(9, 0), P(9, 7), P(9.3, 7, -0.18), P(9.3, 0, -0.18)}, outline.mul(1.3));
}
