#pragma once

#include "pixel/canvas_point.h"

namespace zaz {

// The 2:1 isometric view of the room's world: x runs to the lower right, y to the lower
// left, z up. One unit of x or y moves `half` pixels sideways and half/2 down; one unit of
// z moves `half` up.
struct IsoProjection {
    double originX = 0.0;
    double originY = 0.0;
    double half = 0.0;

    // Evaluated in exactly this order so that every implementation agrees to the bit.
    CanvasPoint point(double x, double y, double z = 0.0) const
    {
        return {originX + (x - y) * half, (originY + ((x + y) * half) * 0.5) - z * half};
    }
};

} // namespace zaz
