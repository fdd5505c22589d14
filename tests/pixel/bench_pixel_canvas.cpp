/*
 * Times PixelCanvas drawing with Google Benchmark on one canvas size: filling a four-point polygon
 * plainly, with a shade callback returning an optional colour, with one always returning a colour,
 * and a large glow over a filled canvas.
 */
#include "pixel/pixel_canvas.h"

#include <benchmark/benchmark.h>

using namespace zaz;

// A room-sized canvas (density 2) and a polygon covering most of it.
namespace {

constexpr int width = 828;
constexpr int height = 642;
const CanvasPoint wall[] = {{20.5, 300.25}, {400.0, 10.75}, {810.25, 310.5}, {410.0, 630.0}};

void polyPlain(benchmark::State &state)
{
    PixelCanvas canvas(width, height);
    for (auto _ : state) {
        canvas.poly(wall, RGB(200, 180, 160));
        // DoNotOptimize on the pixel buffer keeps the drawing from being discarded as unused.
        benchmark::DoNotOptimize(canvas.data().data());
    }
}
BENCHMARK(polyPlain);

void polyShaded(benchmark::State &state)
{
    PixelCanvas canvas(width, height);
    const RGB base(200, 180, 160);
    const RGB dark = base.mul(0.9);
    for (auto _ : state) {
        canvas.poly(wall, base, [&](std::int64_t x, std::int64_t y) -> std::optional<RGB> {
            // The dither entry picked by the low two bits of y and x decides: below 8 gives the
            // darker colour, and nullopt leaves the base colour.
            return PixelCanvas::dither[y & 3][x & 3] < 8 ? std::optional(dark) : std::nullopt;
        });
        benchmark::DoNotOptimize(canvas.data().data());
    }
}
BENCHMARK(polyShaded);

// A callback that always has a colour answers it plainly, without an optional.
void polyShadedPlainAnswer(benchmark::State &state)
{
    PixelCanvas canvas(width, height);
    const RGB base(200, 180, 160);
    const RGB dark = base.mul(0.9);
    for (auto _ : state) {
        canvas.poly(wall, base,
            [&](std::int64_t x, std::int64_t y) { return PixelCanvas::dither[y & 3][x & 3] < 8 ? dark : base; });
        benchmark::DoNotOptimize(canvas.data().data());
    }
}
BENCHMARK(polyShadedPlainAnswer);

void glowLarge(benchmark::State &state)
{
    PixelCanvas canvas(width, height);
    // The canvas is filled once before timing because glow only changes painted pixels; each
    // iteration glows over the last result.
    canvas.fill(RGB(90, 80, 120));
    for (auto _ : state) {
        canvas.glow(414, 321, 260, RGB(255, 220, 160), 0.4);
        benchmark::DoNotOptimize(canvas.data().data());
    }
}
BENCHMARK(glowLarge);

} // namespace
