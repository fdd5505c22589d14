// Light and shade: furniture shadows, the daylight patch, the light sources glowed over
// the finished picture, the mascot at its places and the sleep glyphs.
#include "room/iso_room.h"

#include "pixel/channel_map.h"
#include "pixel/ruvove_sprites.h"
#include "room/hex_color.h"
#include "room/room_drawing.h"

#include <algorithm>

namespace zaz {

using RoomDrawing::colourAt;
using RoomDrawing::ditherAt;
using RoomDrawing::toInt;

void IsoRoom::shadow(double x, double y, double w, double d, double strength)
{
    if (!m_pendingCanvas)
        return;
    PixelCanvas &canvas = *m_pendingCanvas;
    // Offset towards the front; darkens strength × 16 of every 16 pixels of what is below.
    // Unpainted pixels would take the black base colour, which darkening leaves black.
    const double share = strength * 16.0;
    const RGB black(0, 0, 0);
    const ChannelMap darker([](RGB e) { return e.mul(0.72); });
    canvas.poly({point(x + 0.1, y + 0.1), point(x + w + 0.35, y + 0.1), point(x + w + 0.35, y + d + 0.35),
                    point(x + 0.1, y + d + 0.35)},
        black, [&](std::int64_t px, std::int64_t py) -> RGB {
            const RGB e = colourAt(canvas, px, py, black);
            return share > double(ditherAt(px, py)) ? darker(e) : e;
        });
}

void IsoRoom::daylightPatch(PixelCanvas &canvas)
{
    if (!(m_palette.lightFromWindow > 0))
        return;
    // The window's opening cast forward across the floor, on 10 of every 16 pixels. An
    // unpainted pixel would take the light's own colour, which mixing leaves unchanged.
    static constexpr RGB light = hexColor("#fff2c8");
    const double t = std::clamp(m_palette.lightFromWindow, 0.0, 1.0);
    const ChannelMap lit([t](RGB e) { return e.mix(light, t); });
    canvas.poly({point(4.2, 0.6), point(7.2, 0.6), point(8.2, 3.4), point(5.2, 3.4)}, light,
        [&](std::int64_t px, std::int64_t py) -> RGB {
            const RGB e = colourAt(canvas, px, py, light);
            return ditherAt(px, py) < 10 ? lit(e) : e;
        });
}

void IsoRoom::windowLight()
{
    if (!(m_palette.lightFromWindow > 0))
        return;
    const double ox = m_projection.originX, oy = m_projection.originY, h = m_projection.half;
    // 18 × den below point(5.7, 0.3, 2.85), in front of the middle of the window.
    m_lights.push_back({ox + h * 5.4, m_density * 18.0 + ((oy + h * 6.0 * 0.5) - h * 2.85), m_density * 90.0,
        hexColor("#fff2c8"), 0.25});
}

void IsoRoom::lampLight()
{
    if (!m_palette.lampOn)
        return;
    const double ox = m_projection.originX, oy = m_projection.originY, h = m_projection.half;
    // Just below the shade, point(0.65, 3.6, 2.2).
    m_lights.push_back(
        {ox + h * (-2.95), (oy + h * 4.25 * 0.5) + h * (-2.2), m_density * 78.0, hexColor("#ffd98a"), 0.6});
}

void IsoRoom::monitorLight()
{
    if (!m_palette.lampOn)
        return;
    const double ox = m_projection.originX, oy = m_projection.originY, h = m_projection.half;
    // In front of the screen, point(4.85, 0.95, 2.4).
    m_lights.push_back({ox + h * 3.9, (oy + h * 5.8 * 0.5) + h * (-2.4), m_density * 54.0, hexColor("#bfe0ff"), 0.5});
}

void IsoRoom::actor(ActorPose q, double dx, double dy)
{
    if (!m_pose || *m_pose != q || !m_pendingCanvas)
        return;
    const auto place = tiles().find(std::string(rawValue(q)));
    if (place == tiles().end())
        return;
    const CanvasPoint f = point(place->second.x, place->second.y, 0);
    m_pendingCanvas->blit(
        RuvoveSprites::sprite(q, m_blink, m_density), toInt(f.x + dx), toInt(f.y + dy), m_palette.ambient);
}

void IsoRoom::sleepGlyphs(PixelCanvas &canvas)
{
    constexpr RGB color = hexColor("#fff3b8");
    const FloorPoint bed = tiles().at("bed");
    const CanvasPoint foot = point(bed.x, bed.y, 0);
    const std::int64_t x = toInt(foot.x), y = toInt(foot.y), den = m_density;
    // Rising and growing over the bed; the third comes and goes with the blink phase.
    zGlyph(canvas, x + 24 * den, y - 66 * den, 8 * den, color);
    zGlyph(canvas, x + 37 * den, y - 87 * den, 12 * den, color);
    if (m_blink)
        zGlyph(canvas, x + 55 * den, y - 114 * den, 16 * den, color);
}

void IsoRoom::zGlyph(PixelCanvas &canvas, std::int64_t x, std::int64_t y, std::int64_t size, RGB color)
{
    // Top bar, bottom bar and the diagonal between them, all 2 × den thick. The diagonal
    // widens to the right, so it reaches one column past the bars' right end.
    const std::int64_t stroke = 2 * std::int64_t{m_density};
    for (std::int64_t i = 0; i < size; ++i) {
        for (std::int64_t k = 0; k < stroke; ++k) {
            canvas.set(x + i, y + k, color);
            canvas.set(x + i, y + size - 1 - k, color);
            canvas.set(x + size - 1 - i + k, y + i, color);
        }
    }
}

void IsoRoom::glowLights(PixelCanvas &canvas) const
{
    for (const Light &l : m_lights)
        canvas.glow(l.cx, l.cy, l.radius, l.color, l.strength, 0.55);
}

void IsoRoom::publishSpots()
{
    for (const auto &[name, place] : tiles())
        m_spots[name] = point(place.x, place.y, 0);
}

} // namespace zaz
