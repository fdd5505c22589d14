#include "dashboard/room/room_view.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/benchmark_timing.h"
#include "tests/support/manual_time.h"

#include <QApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

// The room view's paint on a real (offscreen) window: the first frame, from showing the
// window to the end of its first paint, renders the room and draws it; later paints draw
// the cached picture. Times are processor time of this thread. Run at the ratio to
// measure, for example
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/bin/bench_room_view
namespace {

using zaz::BenchmarkTiming::fastest;
using zaz::BenchmarkTiming::threadSeconds;

std::string ratioLabel()
{
    return "ratio " + QString::number(qApp->devicePixelRatio()).toStdString();
}

// Notes when its first paint has ended.
class TimedRoomView : public zaz::RoomView {
public:
    using RoomView::RoomView;
    std::optional<double> firstPainted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        RoomView::paintEvent(event);
        if (!firstPainted)
            firstPainted = threadSeconds();
    }
};

// A view at the dashboard's size at 10:00, so that the day room is drawn, shown and
// painted once.
std::unique_ptr<TimedRoomView> shownView()
{
    static zaz::ManualTime time(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    auto view = std::make_unique<TimedRoomView>(time);
    view->resize(view->sizeHint());
    view->show();
    while (!view->firstPainted)
        QApplication::processEvents();
    return view;
}

void firstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        const double start = threadSeconds();
        auto view = shownView();
        state.SetIterationTime(*view->firstPainted - start);
    }
    state.SetLabel(ratioLabel());
}
// Run first, once: the very first frame of the process, nothing rendered or laid out
// before it and the mascot's sprites not yet built.
BENCHMARK(firstFrame)->Name("coldFirstFrame")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(firstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);

void cachedPaint(benchmark::State &state)
{
    auto view = shownView();
    for (auto _ : state) {
        const double start = threadSeconds();
        view->repaint();
        state.SetIterationTime(threadSeconds() - start);
    }
    state.SetLabel(ratioLabel());
}
BENCHMARK(cachedPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QApplication>(argc, argv);
}
