#pragma once

#include "pixel/pixel_canvas.h"

#include <cstdint>

// Small helpers shared by the room's drawing files.
namespace zaz::RoomDrawing {

// Truncation towards zero, the conversion used for every whole pixel of the room.
inline std::int64_t toInt(double v)
{
    return static_cast<std::int64_t>(v);
}

// The dither threshold at a pixel. Shade callbacks see x left of the canvas, so the two
// lowest bits are used: negative coordinates wrap into 0–3 as they do for positive ones.
inline int ditherAt(std::int64_t px, std::int64_t py)
{
    return PixelCanvas::dither[py & 3][px & 3];
}

// Whether a·px + b·py + c is a multiple of m, asked pixel by pixel in the order poly()
// visits a polygon (rows downwards, left to right within a row). Along a row the
// remainder is carried from one pixel to the next instead of dividing at every pixel;
// any other step starts afresh. m > 0.
class LinearMultiple {
public:
    LinearMultiple(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t m)
        : m_a(a), m_b(b), m_c(c), m_modulus(m), m_stepA(mod(a, m))
    {
    }
    bool operator()(std::int64_t px, std::int64_t py)
    {
        if (m_started && py == m_y && px == m_x + 1) {
            m_r += m_stepA;
            if (m_r >= m_modulus)
                m_r -= m_modulus;
        } else {
            m_r = mod(m_a * px + m_b * py + m_c, m_modulus);
            m_y = py;
            m_started = true;
        }
        m_x = px;
        return m_r == 0;
    }

private:
    static std::int64_t mod(std::int64_t v, std::int64_t m) { return ((v % m) + m) % m; }

    std::int64_t m_a, m_b, m_c, m_modulus, m_stepA;
    bool m_started = false;
    std::int64_t m_x = 0, m_y = 0, m_r = 0;
};

// The colour already at a pixel; `fallback` off the canvas and where nothing is painted.
inline RGB colourAt(const PixelCanvas &canvas, std::int64_t px, std::int64_t py, RGB fallback)
{
    if (px < 0 || py < 0 || px >= canvas.width() || py >= canvas.height())
        return fallback;
    const std::uint8_t *p = canvas.data().data() + (py * canvas.width() + px) * 4;
    return p[3] == 0 ? fallback : RGB(p[0], p[1], p[2]);
}

} // namespace zaz::RoomDrawing
