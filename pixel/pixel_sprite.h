#pragma once

#include "pixel/rgb.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zaz {

// A sprite as text: one character per pixel, "." and letters missing from the palette
// are transparent. Rows of another length than the first are skipped when drawn.
struct PixelSprite {
    std::vector<std::string> rows;
    std::map<char, RGB> palette;

    std::int64_t width() const { return rows.empty() ? 0 : static_cast<std::int64_t>(rows.front().size()); }
    std::int64_t height() const { return static_cast<std::int64_t>(rows.size()); }
};

} // namespace zaz
