#pragma once

#include "pixel/pixel_canvas.h"

#include <string_view>
#include <vector>

// The companion window's pixel art: frames of the mascot at 28 × 40 and its menu-bar
// faces at 18 × 18, composed from text-art layers.
namespace zaz::CompanionFrames {

inline constexpr int frameWidth = 28;
inline constexpr int frameHeight = 40;
inline constexpr int faceSize = 18;

struct Picture {
    std::string_view name;
    PixelCanvas canvas;
};

// Every frame the animations use, in a fixed order; "idle" is the still image.
std::vector<Picture> frames();
// The menu-bar faces "default", "cheerful" and "sleepy".
std::vector<Picture> menuFaces();

} // namespace zaz::CompanionFrames
