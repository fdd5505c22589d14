#pragma once

namespace zaz {

// A position on a canvas in pixels, fractional until a pixel is written.
struct CanvasPoint {
    double x = 0.0;
    double y = 0.0;
};

} // namespace zaz
