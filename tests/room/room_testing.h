#pragma once

#include "pixel/pixel_canvas.h"
#include "room/iso_palette.h"

// The day colours without any light source: no daylight, no lamps, full ambient light.
// Nothing is glowed over such a room, so drawn colours can be checked exactly.
inline zaz::IsoPalette unlitPalette()
{
    zaz::IsoPalette p = zaz::IsoPalette::day();
    p.lampOn = false;
    p.lightFromWindow = 0.0;
    p.ambient = 1.0;
    return p;
}

inline bool isColour(const zaz::PixelCanvas &canvas, std::int64_t x, std::int64_t y, zaz::RGB c)
{
    const std::optional<zaz::RGB> p = canvas.get(x, y);
    return p && p->r == c.r && p->g == c.g && p->b == c.b;
}
