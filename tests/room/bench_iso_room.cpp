#include "room/iso_room.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

// A whole rendering of the room per palette and density, as the room view does it when its
// cache misses. Each step's share is reported as a counter in milliseconds per rendering.
namespace {

// The machine is shared: the fastest repetition shows the cost of the code itself.
double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

const IsoPalette &palette(int index)
{
    switch (index) {
    case 1: return IsoPalette::evening();
    case 2: return IsoPalette::night();
    default: return IsoPalette::day();
    }
}

void render(benchmark::State &state)
{
    const IsoPalette &pal = palette(static_cast<int>(state.range(0)));
    const int density = static_cast<int>(state.range(1));
    state.SetLabel(state.range(0) == 0 ? "day" : state.range(0) == 1 ? "evening" : "night");

    using Clock = std::chrono::steady_clock;
    std::map<std::string, double> stepSeconds;
    Clock::time_point last;
    auto afterStep = [&](std::string_view step) {
        const Clock::time_point now = Clock::now();
        stepSeconds[std::string(step)] += std::chrono::duration<double>(now - last).count();
        last = now;
    };
    for (auto _ : state) {
        IsoRoom room(density, pal, ActorPose::idle);
        last = Clock::now();
        PixelCanvas canvas = room.render(afterStep);
        benchmark::DoNotOptimize(canvas.data().data());
    }
    for (const auto &[step, seconds] : stepSeconds)
        state.counters[step] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(render)->ArgsProduct({{0, 1, 2}, {1, 2}})->ArgNames({"palette", "density"})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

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
BENCHMARK(renderPlain)->ArgsProduct({{0, 1, 2}, {1, 2}})->ArgNames({"palette", "density"})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

} // namespace
