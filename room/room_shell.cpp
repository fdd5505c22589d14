// The room's shell: the two walls and the wooden floor.
#include "room/iso_room.h"

#include "pixel/channel_map.h"
#include "room/room_drawing.h"

#include <algorithm>
#include <vector>

using RoomDrawing::colourAt;
using RoomDrawing::ditherAt;
using RoomDrawing::LinearMultiple;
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
    // above the back corner and is complete at floor level. Its level depends on the row
    // only and the stripes on the column only, so both are worked out once per canvas
    // row and column (pixels off the canvas are never painted).
    const double D = 60.0 * den;
    std::vector<double> rampLevel(static_cast<std::size_t>(height_));
    for (std::int64_t py = 0; py < height_; ++py) {
        const double t = ((D - oy) + double(py)) / D;
        rampLevel[static_cast<std::size_t>(py)] = t < 1.0 ? (std::max(t, 0.0) * 0.3) * 16.0 : 4.8;
    }
    std::vector<std::uint8_t> leftStripe(static_cast<std::size_t>(width_));
    std::vector<std::uint8_t> backStripe(static_cast<std::size_t>(width_));
    for (std::int64_t px = 0; px < width_; ++px) {
        // Vertical stripes 5 × den wide, every third one darker.
        leftStripe[static_cast<std::size_t>(px)] = ((px + 2 * den) / (5 * den)) % 3 == 0;
        backStripe[static_cast<std::size_t>(px)] = (px / (5 * den)) % 3 == 0;
    }
    auto wallShade = [ramp = rampLevel.data(), width = width_](
                         const std::vector<std::uint8_t> &stripes, RGB stripe, RGB plain) {
        const RGB stripeDark = stripe.mul(0.9), plainDark = plain.mul(0.9);
        return [ramp, width, striping = stripes.data(), stripe, plain, stripeDark, plainDark](
                   std::int64_t px, std::int64_t py) -> RGB {
            if (px < 0 || px >= width)
                return plain; // never painted
            const bool striped = striping[px];
            if (ramp[py] > double(ditherAt(px, py)))
                return striped ? stripeDark : plainDark;
            return striped ? stripe : plain;
        };
    };
    canvas.poly(
        {P(0, 0), P(0, 7), P(0, 7, 4.4), P(0, 0, 4.4)}, wall, wallShade(leftStripe, wall.mul(0.86), wall.mul(0.9)));
    canvas.poly({P(0, 0), P(9, 0), P(9, 0, 4.4), P(0, 0, 4.4)}, wall, wallShade(backStripe, wall.mul(0.96), wall));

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
            // With dx = px − ax and dy = py − ay: a board joint where dx is a multiple of
            // the tile width below the corner, then sparse dark grain where
            // 3dx + 7dy + 5x is a multiple of 29 den², light grain where
            // 5dx + 3dy + 11y is a multiple of 37 den².
            canvas.poly({a, P(x + 1, y), P(x + 1, y + 1), P(x, y + 1)}, c,
                [=, onJoint = LinearMultiple(1, 0, -ax, board),
                    onDark = LinearMultiple(3, 7, 5 * x - 3 * ax - 7 * ay, darkGrain),
                    onLight = LinearMultiple(5, 3, 11 * y - 5 * ax - 3 * ay, lightGrain)](
                    std::int64_t px, std::int64_t py) mutable -> RGB {
                    // All three are asked at every pixel so that each carries its
                    // remainder along the row.
                    const bool jointHere = onJoint(px, py);
                    const bool darkHere = onDark(px, py);
                    const bool lightHere = onLight(px, py);
                    if (jointHere && py > ay)
                        return joint;
                    if (darkHere)
                        return dark;
                    return lightHere ? light : c;
                });
        }
    }

    // Half-tone contact shadows along the foot of both walls.
    const RGB black(0, 0, 0);
    const ChannelMap darker([](RGB e) { return e.mul(0.8); });
    // Unpainted pixels would take the black base colour, which darkening leaves black.
    auto contact = [&canvas, &darker, black](std::int64_t px, std::int64_t py) -> RGB {
        const RGB e = colourAt(canvas, px, py, black);
        return ditherAt(px, py) < 8 ? darker(e) : e;
    };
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
