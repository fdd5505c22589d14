#pragma once

#include "pixel/canvas_point.h"
#include "pixel/rgb.h"

#include <QByteArray>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace zaz {

struct PixelSprite;

// A fixed-size RGBA raster, origin top left, y down. A pixel is either unpainted
// (all four bytes 0) or painted (alpha 255); nothing is ever blended with the background.
class PixelCanvas {
public:
    PixelCanvas(std::int64_t width, std::int64_t height);

    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    // Rows top to bottom, four bytes per pixel in the order red, green, blue, alpha.
    const std::vector<std::uint8_t> &data() const { return m_data; }
    std::vector<std::uint8_t> &data() { return m_data; }

    // Paints one pixel; positions outside the canvas are ignored.
    void set(std::int64_t x, std::int64_t y, RGB c)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        paint(&m_data[static_cast<std::size_t>((y * m_width + x) * 4)], c);
    }
    // The colour of a painted pixel; absent outside the canvas or where nothing was painted.
    std::optional<RGB> get(std::int64_t x, std::int64_t y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return std::nullopt;
        const std::uint8_t *p = &m_data[static_cast<std::size_t>((y * m_width + x) * 4)];
        if (p[3] == 0)
            return std::nullopt;
        return RGB(p[0], p[1], p[2]);
    }
    // Paints every pixel.
    void fill(RGB c);
    // A one-pixel Bresenham line, both end points included.
    void line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, RGB c);

    // A filled polygon, sampled at pixel centres row by row between the outermost edge
    // crossings of each row.
    void poly(std::span<const CanvasPoint> points, RGB c)
    {
        forEachSpan(points, [&](std::int64_t y, std::int64_t xa, std::int64_t xb) {
            std::uint8_t *row = rowData(y);
            for (std::int64_t x = std::max<std::int64_t>(xa, 0); x <= xb && x < m_width; ++x)
                paint(row + x * 4, c);
        });
    }
    // The same with a shade callback `(x, y) -> std::optional<RGB>`, called for every x of a
    // span (off-canvas x included); an absent answer keeps c. A template so that the path
    // per pixel is a direct call. A callback that always has a colour may return a plain
    // RGB. (The optional is unwrapped with value_or: a conditional read of it made GCC
    // spill and reload it per pixel, ten times slower.)
    template <typename Shade> void poly(std::span<const CanvasPoint> points, RGB c, Shade &&shade)
    {
        forEachSpan(points, [&](std::int64_t y, std::int64_t xa, std::int64_t xb) {
            std::uint8_t *row = rowData(y);
            for (std::int64_t x = xa; x <= xb; ++x) {
                if constexpr (std::is_same_v<std::invoke_result_t<Shade &, std::int64_t, std::int64_t>, RGB>) {
                    const RGB shaded = shade(x, y);
                    if (x >= 0 && x < m_width)
                        paint(row + x * 4, shaded);
                } else {
                    const RGB shaded = shade(x, y).value_or(c);
                    if (x >= 0 && x < m_width)
                        paint(row + x * 4, shaded);
                }
            }
        });
    }
    void poly(std::initializer_list<CanvasPoint> points, RGB c)
    {
        poly(std::span<const CanvasPoint>(points.begin(), points.size()), c);
    }
    template <typename Shade> void poly(std::initializer_list<CanvasPoint> points, RGB c, Shade &&shade)
    {
        poly(std::span<const CanvasPoint>(points.begin(), points.size()), c, std::forward<Shade>(shade));
    }

    // A light tinting already painted pixels, quantised to sixths with a 4×4 ordered
    // dither; aspect < 1 squashes it vertically.
    void glow(double cx, double cy, double radius, RGB color, double strength, double aspect = 0.55);

    // Draws a sprite whose foot (the pixel below its bottom row, at its centre) stands on
    // (footX, footY), shaded by the ambient light (never darker than 0.9).
    void blit(const PixelSprite &sprite, std::int64_t footX, std::int64_t footY, double ambient);

    // The canvas as an image of the same size, bytes copied as they are.
    QImage image() const;
    // PNG bytes (8-bit RGBA) of the canvas enlarged `scale` times by pixel replication;
    // absent when encoding fails.
    std::optional<QByteArray> png(int scale) const;

    // The 4×4 Bayer threshold matrix used by the dithered primitives.
    static constexpr int dither[4][4] = {
        {0, 8, 2, 10},
        {12, 4, 14, 6},
        {3, 11, 1, 9},
        {15, 7, 13, 5},
    };

private:
    std::uint8_t *rowData(std::int64_t y) { return m_data.data() + y * m_width * 4; }
    static void paint(std::uint8_t *pixel, RGB c)
    {
        pixel[0] = c.r;
        pixel[1] = c.g;
        pixel[2] = c.b;
        pixel[3] = 255;
    }

    // Calls span(y, xa, xb) for every row the polygon covers, xa ≤ xb, unclipped in x.
    template <typename Span> void forEachSpan(std::span<const CanvasPoint> points, Span &&span) const
    {
        const std::size_t n = points.size();
        if (n < 3)
            return;
        double minY = points[0].y;
        double maxY = points[0].y;
        for (const CanvasPoint &p : points) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const std::int64_t yStart = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(minY)));
        const std::int64_t yEnd = std::min<std::int64_t>(m_height - 1, static_cast<std::int64_t>(std::floor(maxY)));
        for (std::int64_t y = yStart; y <= yEnd; ++y) {
            const double s = double(y) + 0.5;
            // Only the outermost crossings matter, so no list is kept.
            int crossings = 0;
            double first = 0.0;
            double last = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                const CanvasPoint &a = points[i];
                const CanvasPoint &b = points[(i + 1) % n];
                if ((a.y <= s && s < b.y) || (b.y <= s && s < a.y)) {
                    const double x = a.x + (b.x - a.x) * (s - a.y) / (b.y - a.y);
                    if (crossings == 0 || x < first)
                        first = x;
                    if (crossings == 0 || x > last)
                        last = x;
                    ++crossings;
                }
            }
            if (crossings < 2)
                continue;
            const auto xa = static_cast<std::int64_t>(std::floor(first + 0.5));
            const auto xb = static_cast<std::int64_t>(std::floor(last - 0.5));
            if (xb >= xa)
                span(y, xa, xb);
        }
    }

    std::int64_t m_width;
    std::int64_t m_height;
    std::vector<std::uint8_t> m_data;
};

} // namespace zaz
