#pragma once

#include "pixel/pixel_canvas.h"

#include <cstdint>

// Small helpers shared by the room's drawing files.
namespace RoomDrawing {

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

} // namespace RoomDrawing
