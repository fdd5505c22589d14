// The room's shell: the two walls and the wooden floor.
#include "room/iso_room.h"

#include "pixel/channel_map.h"
#include "room/room_drawing.h"

#include <algorithm>
#include <vector>

namespace zaz {

using RoomDrawing::colourAt;
using RoomDrawing::ditherAt;
using RoomDrawing::LinearMultiple;
using RoomDrawing::toInt;

void IsoRoom::drawWalls(PixelCanvas &canvas)
{
    const double ox = m_projection.originX;
    const double oy = m_projection.originY;
    const double h = m_projection.half;
    const RGB wall = m_palette.wall;
    const RGB wallDark = m_palette.wallDark;
    const RGB outline = m_palette.outline;
    const std::int64_t den = m_density;

    // Both walls darken towards the floor: a dithered ramp that starts 60 × den pixels
    // above the back corner and is complete at floor level. Its level depends on the row
    // only and the stripes on the column only, so both are worked out once per canvas
    // row and column (pixels off the canvas are never painted).
    const double D = 60.0 * den;
    std::vector<double> rampLevel(static_cast<std::size_t>(m_height));
    for (std::int64_t py = 0; py < m_height; ++py) {
        const double t = ((D - oy) + double(py)) / D;
        rampLevel[static_cast<std::size_t>(py)] = t < 1.0 ? (std::max(t, 0.0) * 0.3) * 16.0 : 4.8;
    }
    std::vector<std::uint8_t> leftStripe(static_cast<std::size_t>(m_width));
    std::vector<std::uint8_t> backStripe(static_cast<std::size_t>(m_width));
    for (std::int64_t px = 0; px < m_width; ++px) {
        // Vertical stripes 5 × den wide, every third one darker.
        leftStripe[static_cast<std::size_t>(px)] = ((px + 2 * den) / (5 * den)) % 3 == 0;
        backStripe[static_cast<std::size_t>(px)] = (px / (5 * den)) % 3 == 0;
    }
    auto wallShade = [ramp = rampLevel.data(), width = m_width](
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
    canvas.poly({point(0, 0), point(0, 7), point(0, 7, 4.4), point(0, 0, 4.4)}, wall,
        wallShade(leftStripe, wall.mul(0.86), wall.mul(0.9)));
    canvas.poly({point(0, 0), point(9, 0), point(9, 0, 4.4), point(0, 0, 4.4)}, wall,
        wallShade(backStripe, wall.mul(0.96), wall));

    // Skirting boards and the rail.
    canvas.poly({point(0, 0), point(0, 7), point(0, 7, 0.22), point(0, 0, 0.22)}, wallDark.mul(0.8));
    canvas.poly({point(0, 0), point(9, 0), point(9, 0, 0.22), point(0, 0, 0.22)}, wallDark.mul(0.88));
    line(canvas, point(0, 0, 2.9), point(0, 7, 2.9), wallDark.mul(0.92));
    line(canvas, point(0, 0, 2.9), point(9, 0, 2.9), wallDark.mul(0.92));

    // Top edges and the corner.
    line(canvas, point(0, 7, 4.4), point(0, 0, 4.4), outline);
    line(canvas, point(0, 0, 4.4), point(9, 0, 4.4), outline);
    canvas.line(toInt(ox), toInt(point(0, 0, 4.4).y), toInt(ox), toInt(oy), outline.mul(1.4));

    // The cut ends of the walls, screen-aligned and 0.7 × h wide, then the wall tops.
    const double leftEnd = ox - 7.7 * h;
    const double rightEnd = ox + 9.7 * h;
    canvas.poly(
        {point(0, 7), {leftEnd, point(0, 7).y}, {leftEnd, point(0, 7, 4.4).y}, point(0, 7, 4.4)}, wallDark.mul(0.7));
    canvas.poly(
        {point(9, 0), {rightEnd, point(9, 0).y}, {rightEnd, point(9, 0, 4.4).y}, point(9, 0, 4.4)}, wallDark.mul(0.8));
    const RGB top = wallDark.mul(1.05);
    canvas.poly(
        {point(0, 0, 4.4), point(0, 7, 4.4), {leftEnd, point(0, 7, 4.4).y}, {ox - 0.7 * h, point(0, 0, 4.4).y}}, top);
    canvas.poly(
        {point(0, 0, 4.4), point(9, 0, 4.4), {rightEnd, point(9, 0, 4.4).y}, {ox + 0.7 * h, point(0, 0, 4.4).y}}, top);
}

void IsoRoom::drawFloor(PixelCanvas &canvas)
{
    static constexpr double tint[5] = {1.0, 0.96, 1.03, 0.98, 1.01};
    const std::int64_t den = m_density;
    const std::int64_t board = 24 * den;
    const std::int64_t darkGrain = 29 * den * den;
    const std::int64_t lightGrain = 37 * den * den;

    for (int y = 0; y <= 6; ++y) {
        for (int x = 0; x <= 8; ++x) {
            // The tint follows the column; the floor darkens by 0.01 per step of x + y.
            const double f = tint[(7 * x + 3) % 5] * ((double(x + y) * -0.0625) * 0.16 + 1.0);
            const RGB c = m_palette.floorA.mul(f);
            const RGB joint = c.mul(0.86), dark = c.mul(0.93), light = c.mul(1.05);
            const CanvasPoint a = point(x, y);
            const std::int64_t ax = toInt(a.x), ay = toInt(a.y);
            // With dx = px − ax and dy = py − ay: a board joint where dx is a multiple of
            // the tile width below the corner, then sparse dark grain where
            // 3dx + 7dy + 5x is a multiple of 29 den², light grain where
            // 5dx + 3dy + 11y is a multiple of 37 den².
            canvas.poly({a, point(x + 1, y), point(x + 1, y + 1), point(x, y + 1)}, c,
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
    canvas.poly({point(0, 0), point(9, 0), point(9, 0.45), point(0, 0.45)}, black, contact);
    canvas.poly({point(0, 0), point(0, 7), point(0.45, 7), point(0.45, 0)}, black, contact);
}

void IsoRoom::drawFloorEdge(PixelCanvas &canvas)
{
    const RGB outline = m_palette.outline;
    line(canvas, point(0, 7), point(9, 7), outline);
    line(canvas, point(9, 7), point(9, 0), outline);
    canvas.poly({point(0, 7), point(9, 7), point(9, 7.3, -0.18), point(0, 7.3, -0.18)}, outline.mul(1.6));
    canvas.poly({point(9, 0), point(9, 7), point(9.3, 7, -0.18), point(9.3, 0, -0.18)}, outline.mul(1.3));
}

} // namespace zaz
