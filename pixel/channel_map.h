#pragma once

#include "pixel/rgb.h"

#include <cstdint>

// A colour operation that treats each channel on its own (mul, mix towards a fixed colour),
// tabulated once for all 256 values of each channel so that applying it to a pixel is
// three look-ups. The tables are built with the operation itself, so the results are
// identical to calling it.
class ChannelMap {
public:
    template <typename Op> explicit ChannelMap(Op &&op)
    {
        for (int v = 0; v < 256; ++v) {
            const RGB out = op(RGB(v, v, v));
            r_[v] = out.r;
            g_[v] = out.g;
            b_[v] = out.b;
        }
    }
    RGB operator()(RGB c) const { return RGB(r_[c.r], g_[c.g], b_[c.b]); }

private:
    std::uint8_t r_[256];
    std::uint8_t g_[256];
    std::uint8_t b_[256];
};
