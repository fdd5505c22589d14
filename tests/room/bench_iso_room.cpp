#include "room/iso_room.h"
#include "tests/support/benchmark_timing.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

using namespace zaz;

// A whole rendering of the room per palette and density, as the room view does it when its
// cache misses. Each step's share is reported as a counter in milliseconds of processor
// time per rendering, which other programs running on the machine do not inflate.
namespace {

using zaz::BenchmarkTiming::fastest;
using zaz::BenchmarkTiming::threadSeconds;

const IsoPalette &palette(int index)
{
    switch (index) {
    case 1:
        return IsoPalette::evening();
    case 2:
        return IsoPalette::night();
    default:
        return IsoPalette::day();
    }
}

void render(benchmark::State &state)
{
    const IsoPalette &pal = palette(static_cast<int>(state.range(0)));
    const int density = static_cast<int>(state.range(1));
    state.SetLabel(state.range(0) == 0 ? "day" : state.range(0) == 1 ? "evening" : "night");

    std::map<std::string, double> stepSeconds;
    double last = 0.0;
    auto afterStep = [&](std::string_view step) {
        const double now = threadSeconds();
        stepSeconds[std::string(step)] += now - last;
        last = now;
    };
    for (auto _ : state) {
        IsoRoom room(density, pal, ActorPose::idle);
        last = threadSeconds();
        PixelCanvas canvas = room.render(afterStep);
        benchmark::DoNotOptimize(canvas.data().data());
    }
    for (const auto &[step, seconds] : stepSeconds)
        state.counters[step] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(render)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->ArgNames({"palette", "density"})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// The same without timing the steps, for the plain cost of a rendering.
void renderPlain(benchmark::State &state)
{
    const IsoPalette &pal = palette(static_cast<int>(state.range(0)));
    const int density = static_cast<int>(state.range(1));
    for (auto _ : state) {
        IsoRoom room(density, pal, ActorPose::idle);
        PixelCanvas canvas = room.render();
        benchmark::DoNotOptimize(canvas.data().data());
    }
}
BENCHMARK(renderPlain)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->ArgNames({"palette", "density"})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

} // namespace
