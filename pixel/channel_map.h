#pragma once

#include "pixel/rgb.h"

#include <cstdint>

namespace zaz {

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
            m_r[v] = out.r;
            m_g[v] = out.g;
            m_b[v] = out.b;
        }
    }
    RGB operator()(RGB c) const { return RGB(m_r[c.r], m_g[c.g], m_b[c.b]); }

private:
    std::uint8_t m_r[256];
    std::uint8_t m_g[256];
    std::uint8_t m_b[256];
};

} // namespace zaz
