/*
 * Implements the canvas's out-of-line drawing routines and its output. Every write goes through
 * paint, which sets alpha to 255, so a pixel is either untouched zeros or opaque. glow changes
 * only pixels already painted, and blit skips transparent sprite cells. image and png copy the
 * byte buffer row by row into a Qt image, and png repeats each pixel into a scale × scale block
 * before encoding.
 */
#include "pixel/pixel_canvas.h"

#include "pixel/channel_map.h"
#include "pixel/pixel_sprite.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cstring>

namespace zaz {

// A negative width or height gives an empty buffer; the dimensions are kept as passed.
PixelCanvas::PixelCanvas(std::int64_t width, std::int64_t height)
    : m_width(width),
      m_height(height),
      m_data(static_cast<std::size_t>(std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0) * 4), 0)
{
}

void PixelCanvas::fill(RGB c)
{
    for (std::size_t i = 0; i < m_data.size(); i += 4) {
        m_data[i] = c.r;
        m_data[i + 1] = c.g;
        m_data[i + 2] = c.b;
        m_data[i + 3] = 255;
    }
}

// Error-term Bresenham with dy kept negative. From (0,0) to (2,1): err starts at 1, and the pixels
// are (0,0), (1,1), then (2,1), one step moving in both x and y.
void PixelCanvas::line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, RGB c)
{
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            return;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void PixelCanvas::glow(double cx, double cy, double radius, RGB color, double strength, double aspect)
{
    const auto icx = static_cast<std::int64_t>(cx);
    const auto icy = static_cast<std::int64_t>(cy);
    // Horizontal reach is radius + 1, truncated; vertical reach is scaled by aspect, since dy is
    // divided by aspect below. Radius 10 with aspect 0.55 covers rows icy − 6 to icy + 6.
    const std::int64_t reach = static_cast<std::int64_t>(radius) + 1;
    const auto vertical = static_cast<std::int64_t>(radius * aspect);
    const std::int64_t x0 = std::max<std::int64_t>(0, icx - reach);
    const std::int64_t x1 = std::min(m_width - 1, icx + reach);
    const std::int64_t y0 = std::max<std::int64_t>(0, icy - vertical - 1);
    const std::int64_t y1 = std::min(m_height - 1, icy + vertical + 1);
    // Pixels clearly outside the light (by a margin far above rounding) skip the square
    // root; all others take the exact path.
    const bool canSkip = radius > 0.0;
    // A radius of zero or less turns the shortcut off, so every pixel takes the exact test.
    const double outside = radius * radius * (1.0 + 1e-9);
    // The level is a whole number of sixths, so each possible blend is tabulated once.
    std::array<std::optional<ChannelMap>, 7> tints;
    for (std::int64_t y = y0; y <= y1; ++y) {
        const double dy = (double(y) + 0.5 - cy) / aspect;
        std::uint8_t *row = rowData(y);
        for (std::int64_t x = x0; x <= x1; ++x) {
            std::uint8_t *p = row + x * 4;
            // Unpainted pixels stay unpainted, which keeps the canvas rule that nothing becomes
            // partly painted.
            if (p[3] == 0)
                continue;
            const double dx = double(x) + 0.5 - cx;
            const double distance2 = dy * dy + dx * dx;
            if (canSkip && distance2 > outside)
                continue;
            const double d = std::sqrt(distance2) / radius;
            if (d >= 1.0)
                continue;
            // Quadratic falloff. With strength 1 and d = 0.5: a = 0.25 and v = 1.5, and the
            // fraction 0.5 × 16 = 8 beats dither thresholds 0 to 7. So half of each 4×4 block gets
            // 2 sixths and half gets 1.
            const double a = strength * ((1.0 - d) * (1.0 - d));
            const double v = 6.0 * a;
            const double q = std::floor(v);
            const double sixths = (v - q) * 16.0 > double(dither[y % 4][x % 4]) ? q + 1.0 : q;
            // Written as a negated comparison so that zero and NaN levels both leave the pixel
            // alone.
            if (!(sixths / 6.0 > 0.0))
                continue;
            // min(level, 1) is 1 from six sixths on.
            const int n = sixths >= 6.0 ? 6 : static_cast<int>(sixths);
            // Each ChannelMap is built on first use, at most seven per call.
            if (!tints[static_cast<std::size_t>(n)]) {
                const double t = std::min(double(n) / 6.0, 1.0);
                tints[static_cast<std::size_t>(n)].emplace([&](RGB e) { return e.mix(color, t); });
            }
            paint(p, (*tints[static_cast<std::size_t>(n)])(RGB(p[0], p[1], p[2])));
        }
    }
}

void PixelCanvas::blit(const PixelSprite &sprite, std::int64_t footX, std::int64_t footY, double ambient)
{
    if (sprite.rows.empty() || sprite.palette.empty())
        return;
    const auto w = static_cast<std::int64_t>(sprite.rows.front().size());
    const auto h = static_cast<std::int64_t>(sprite.rows.size());
    // A 5 × 8 sprite with its foot at (10, 20) covers columns 8–12 and rows 12–19.
    const std::int64_t left = footX - w / 2;
    const std::int64_t top = footY - h;
    const double f = ambient > 0.9 ? ambient : 0.9;

    // The palette shaded once, looked up by character.
    std::array<std::optional<RGB>, 256> shaded{};
    for (const auto &[letter, colour] : sprite.palette)
        shaded[static_cast<unsigned char>(letter)] = colour.mul(f);

    for (std::int64_t r = 0; r < h; ++r) {
        const std::string &row = sprite.rows[static_cast<std::size_t>(r)];
        // Rows whose length differs from the first row's are left out.
        if (static_cast<std::int64_t>(row.size()) != w)
            continue;
        for (std::int64_t c = 0; c < w; ++c) {
            const char ch = row[static_cast<std::size_t>(c)];
            if (ch == '.')
                continue;
            if (const auto &colour = shaded[static_cast<unsigned char>(ch)])
                set(left + c, top + r, *colour);
        }
    }
}

QImage PixelCanvas::image() const
{
    QImage out(static_cast<int>(m_width), static_cast<int>(m_height), QImage::Format_RGBA8888);
    // A zero or unallocatable size gives a null image, returned as such.
    if (out.isNull())
        return {};
    // Copied per scanline, because the image decides where each of its rows lives.
    const auto rowBytes = static_cast<std::size_t>(m_width * 4);
    for (std::int64_t y = 0; y < m_height; ++y)
        std::memcpy(out.scanLine(static_cast<int>(y)), &m_data[static_cast<std::size_t>(y) * rowBytes], rowBytes);
    return out;
}

std::optional<QByteArray> PixelCanvas::png(int scale) const
{
    if (scale < 1)
        return std::nullopt;
    const std::int64_t w = m_width * scale;
    const std::int64_t h = m_height * scale;
    QImage out(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGBA8888);
    if (out.isNull())
        return std::nullopt;
    for (std::int64_t y = 0; y < h; ++y) {
        // Source row y / scale: with scale 3, output rows 0, 1 and 2 all read row 0.
        const std::uint8_t *src = &m_data[static_cast<std::size_t>((y / scale) * m_width * 4)];
        std::uint8_t *dst = out.scanLine(static_cast<int>(y));
        for (std::int64_t x = 0; x < w; ++x)
            std::memcpy(dst + x * 4, src + (x / scale) * 4, 4);
    }
    // Qt's default resolution follows the environment; a fixed one keeps the bytes the
    // same wherever the picture is made.
    constexpr int dotsPerMeterAt96Dpi = 3780;
    out.setDotsPerMeterX(dotsPerMeterAt96Dpi);
    out.setDotsPerMeterY(dotsPerMeterAt96Dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure gives nothing rather than partial bytes.
    if (!out.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace zaz
