#pragma once

#include "pixel/pixel_canvas.h"
#include "room/iso_palette.h"

// The day colours without any light source: no daylight, no lamps, full ambient light.
// Nothing is glowed over such a room, so drawn colours can be checked exactly.
inline IsoPalette unlitPalette()
{
    IsoPalette p = IsoPalette::day();
    p.lampOn = false;
    p.lightFromWindow = 0.0;
    p.ambient = 1.0;
    return p;
}

inline bool isColour(const PixelCanvas &canvas, std::int64_t x, std::int64_t y, RGB c)
{
    const std::optional<RGB> p = canvas.get(x, y);
    return p && p->r == c.r && p->g == c.g && p->b == c.b;
}
