// The patterned surfaces: the window with its sky, the curtains, the picture and the rug.
#include "room/iso_room.h"

#include "room/hex_color.h"
#include "room/room_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zaz {

using RoomDrawing::ditherAt;
using RoomDrawing::toInt;

void IsoRoom::drawWindow(PixelCanvas &canvas)
{
    const double ox = m_projection.originX, oy = m_projection.originY, h = m_projection.half;
    const std::int64_t den = m_density;
    const RGB outline = m_palette.outline;

    canvas.poly({point(3.95, 0, 1.65), point(7.45, 0, 1.65), point(7.45, 0, 4.05), point(3.95, 0, 4.05)},
        m_palette.wallDark.mul(1.1));
    canvas.poly({point(4.08, 0, 1.78), point(7.32, 0, 1.78), point(7.32, 0, 3.92), point(4.08, 0, 3.92)}, outline);

    // The sky: a dithered gradient, with clouds by daylight and stars without it.
    struct Cloud {
        double cx, cz, halfWidth;
    };
    const double wx = 4.2, wz = 3.8;
    const std::array<Cloud, 3> clouds{{{wx + 0.5, wz - 0.6, 13}, {wx + 1.9, wz - 1.1, 11}, {wx + 2.4, wz - 0.4, 7}}};
    const double y0 = point(4.2, 0, 3.8).y;
    const double y1 = point(4.2, 0, 1.9).y;
    const RGB sky = m_palette.sky, skyLow = m_palette.skyLow;
    const bool daylight = m_palette.lightFromWindow > 0;
    const std::int64_t goldStar = 41 * den * den, blueStar = 67 * den * den;
    canvas.poly({point(4.2, 0, 1.9), point(7.2, 0, 1.9), point(7.2, 0, 3.8), point(4.2, 0, 3.8)}, sky,
        [&](std::int64_t px, std::int64_t py) -> RGB {
            const double t = (double(py) - y0) / std::max(y1 - y0, 1.0);
            RGB c = t * 16.0 > double(ditherAt(px, py)) ? skyLow : sky;
            if (daylight) {
                // Each cloud is a band 10 × den high along the wall's slope.
                for (const Cloud &cloud : clouds) {
                    const double sx = ox + cloud.cx * h;
                    if (std::abs(double(px) - sx) < cloud.halfWidth * double(den) &&
                        std::abs(((cloud.cz * h - (oy + cloud.cx * h * 0.5)) + double(py)) +
                            double(px - toInt(sx)) * (-0.5)) < 5.0 * double(den))
                        c = hexColor("#ffffff");
                }
            } else {
                if ((7 * px + 13 * py) % goldStar == 0)
                    c = hexColor("#fff4c0");
                if ((3 * py + 5 * px) % blueStar == 0)
                    c = hexColor("#c9d4ff");
            }
            return c;
        });

    // Glazing bars 2 × den thick: the upright at x = 5.7, then the transom at z = 2.85
    // following the slope of the wall.
    for (std::int64_t k = 0; k < 2 * den; ++k) {
        const std::int64_t x = toInt(ox + h * 5.7) + k;
        canvas.line(x, toInt((oy + h * 5.7 * 0.5) - h * 1.9), x, toInt((oy + h * 5.7 * 0.5) - h * 3.8), outline);
    }
    for (std::int64_t k = 0; k < 2 * den; ++k)
        canvas.line(toInt(ox + h * 4.2), toInt((oy + h * 4.2 * 0.5) - h * 2.85) + k, toInt(ox + h * 7.2),
            toInt((oy + h * 7.2 * 0.5) - h * 2.85) + k, outline);

    box(canvas, 3.85, 0, 1.5, 3.7, 0.5, 0.2, hexColor("#b3927a")); // sill
}

void IsoRoom::curtain(PixelCanvas &canvas, double x, double w, double z0, double z1)
{
    const double a = m_palette.ambient;
    const RGB A = hexColor("#c98a97").mul(a), B = hexColor("#dda3ae").mul(a), C = hexColor("#a86f7d").mul(a);
    const std::array<RGB, 4> pleats{A, B, A, C};
    const std::int64_t period = 8 * std::int64_t{m_density}, pleat = 2 * std::int64_t{m_density};

    // Hanging 0.04 in front of the wall, with pleats 2 × den wide from its left edge.
    const CanvasPoint p1 = point(x, 0.04, z0), p2 = point(x + w, 0.04, z0), p3 = point(x + w, 0.04, z1),
                      p4 = point(x, 0.04, z1);
    const double x0 = p1.x;
    canvas.poly({p1, p2, p3, p4}, A, [=](std::int64_t px, std::int64_t) -> RGB {
        const std::int64_t i = toInt(double(px) - x0);
        const std::int64_t r = ((i % period) + period) % period;
        return pleats[static_cast<std::size_t>(r / pleat)];
    });
    canvas.line(toInt(p1.x), toInt(p1.y), toInt(p1.x), toInt(p4.y), m_palette.outline);
    canvas.line(toInt(p2.x), toInt(p2.y), toInt(p2.x), toInt(p3.y), m_palette.outline);
    box(canvas, x - 0.05, 0, 4.7, 0.65, 0.12, 0.08, hexColor("#6a5a55"), false); // rod
}

void IsoRoom::picture(PixelCanvas &canvas, double y, double z)
{
    const std::int64_t den = m_density;
    // The frame, just off the left wall, then the canvas 0.1 inside it (written out: adding
    // the inset to y would round differently).
    canvas.poly(
        {point(0.02, y, z), point(0.02, 1.65, z), point(0.02, 1.65, 3.95), point(0.02, y, 3.95)}, hexColor("#3b2f3a"));
    // Sky, water and sand in bands that are horizontal on screen, measured from the frame.
    const double y0 = point(0.02, y, 3.85).y;
    const double y1 = point(0.02, y, 3.1).y;
    canvas.poly({point(0.02, 0.45, 3.1), point(0.02, 1.55, 3.1), point(0.02, 1.55, 3.85), point(0.02, 0.45, 3.85)},
        hexColor("#f5efe2"), [=](std::int64_t px, std::int64_t py) -> RGB {
            double v = double(py) - y0;
            if (y1 - y0 >= 1)
                v = v / (y1 - y0);
            if (v < 0.45)
                return hexColor("#a9cfe8");
            if (v < 0.6) {
                const std::int64_t k = px / (3 * den) + py / den; // diagonal waves
                return k % 4 < 2 ? hexColor("#8fb0a0") : hexColor("#7a9c8c");
            }
            return hexColor("#c9b58a");
        });
}

void IsoRoom::rug(PixelCanvas &canvas, double x, double y, double w, double d)
{
    const double a = m_palette.ambient;
    const RGB A = hexColor("#f2cdd2").mul(a), B = hexColor("#c96f7c").mul(a), C = hexColor("#e6a7b0").mul(a);
    const double z = 0.02;
    const std::int64_t den = m_density;

    canvas.poly({point(x, y, z), point(x + w, y, z), point(x + w, y + d, z), point(x, y + d, z)}, B);
    // A diamond lattice of light and dark threads along the two iso directions.
    const CanvasPoint q = point(x + 0.3, y + 0.3, z);
    const std::int64_t qx = toInt(q.x), qy = toInt(q.y);
    canvas.poly({q, point(x + w - 0.3, y + 0.3, z), point(x + w - 0.3, y + d - 0.3, z), point(x + 0.3, y + d - 0.3, z)},
        C, [=](std::int64_t px, std::int64_t py) -> RGB {
            const std::int64_t u = (px - qx) / (2 * den);
            const std::int64_t v = (py - qy) / den;
            if ((u + v) % 8 == 0)
                return A;
            if ((u - v) % 8 == 0)
                return B;
            return C;
        });

    // Tassels den pixels long along the front edge, from one pixel below it.
    const CanvasPoint e0 = point(x, y + d, z), e1 = point(x + w, y + d, z);
    for (double t = 0.0; t <= 1.0; t += 0.06) {
        const std::int64_t tx = toInt(e0.x + (e1.x - e0.x) * t);
        const std::int64_t ty = toInt(e0.y + (e1.y - e0.y) * t) + 1;
        for (std::int64_t i = 0; i < den; ++i)
            canvas.set(tx, ty + i, A);
    }
}

} // namespace zaz
