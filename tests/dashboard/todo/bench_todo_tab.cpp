/*
 * Builds a to-do tab over a fake reminders store filled with generated reminders, shows it in a
 * real window and times three kinds of work on it. Each benchmark makes its own ShownTab. The
 * ShownTab constructor fills the store, shows the tab and spins the Qt event loop until the table
 * has one row per incomplete reminder, so every measured loop starts from a fully listed tab.
 * Every benchmark uses manual timing from threadSeconds, which reads the calling thread's
 * processor time. Each one registers fastest under the statistic name "min" over five repetitions.
 * main passes its arguments to runBenchmarksIn with QApplication as the application type.
 */
#include "dashboard/todo/todo_list.h"
#include "dashboard/todo/todo_tab.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/benchmark_timing.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The to-do tab with 10,000 reminders on an in-memory store, shown on a real (offscreen)
// window. Times are processor time of this (the interface) thread, from the request to the
// list on show: a full reading of the list, a completion and taking it back (each reads
// the list again), and the paint of the rows in view, per row. Run for example
//   QT_QPA_PLATFORM=offscreen build/bin/bench_todo_tab
namespace {

using zaz::BenchmarkTiming::fastest;
using zaz::BenchmarkTiming::threadSeconds;

// Half of the reminders fall before the fixed moment and half after it, because the constructor
// offsets each due by (i - reminderCount / 2) hours.
constexpr int reminderCount = 10'000;

// Members are built in declaration order, so the store, model, clock and settings exist before
// list, and list exists before tab. They are destroyed in reverse, so the tab goes before the list
// it refers to.
struct ShownTab {
    ShownTab()
    {
        // The fake reports access as granted from the start; no benchmark clicks connect or
        // answers a question.
        store.accessState = zaz::RemindersAccess::Granted;
        const QDateTime now = time.now();
        for (int i = 0; i < reminderCount; ++i) {
            zaz::Reminder reminder =
                zaz::RemindersStore::createReminder(*store.defaultList, QStringLiteral("やること %1").arg(i));
            reminder.storageKey = reminder.identifier;
            // Past, near and far dues, whole days and times, and undated ones.
            if (i % 4 != 3)
                reminder.due = now.addSecs((i - reminderCount / 2) * 3600L);
            reminder.dueIsDate = i % 4 == 2;
            // Creation times fall one second apart per index, so reminder 0 is the newest and no
            // two share a creation time.
            reminder.created = now.addSecs(-i);
            store.items.append(reminder);
        }
        // The fixed size keeps the number of rows in view the same from run to run, which
        // paintPerRow divides by.
        tab.resize(440, 600);
        tab.show();
        waitForRows();
    }

    void waitForRows()
    {
        // Spins the event loop until the table holds exactly one row per incomplete item. If the
        // counts never match, this loop does not end.
        while (tab.todoTable()->count() != store.items.size() - completedCount())
            QApplication::processEvents();
    }

    qsizetype completedCount() const
    {
        return std::count_if(store.items.begin(), store.items.end(), [](const auto &item) { return item.completed; });
    }

    zaz::FakeRemindersStore store;
    QTemporaryDir scratch;
    // The secure store keeps its file inside the temporary directory. scratch is declared just
    // above, so the directory exists before this member is built.
    zaz::SecureStore data{std::make_unique<zaz::DummyKeychain>(), scratch.filePath(QStringLiteral("data.bin"))};
    zaz::Model model{data};
    zaz::ManualTime time{QDateTime(QDate(2026, 12, 20), QTime(14, 0))};
    zaz::MemorySettings settings;
    zaz::TodoList list{
        zaz::TodoList::Environment{store, settings, model, time, [] {}, [](const QString &) { return false; }}};
    zaz::TodoTab tab{list};
};

void show(benchmark::State &state)
{
    ShownTab shown;
    for (auto _ : state) {
        const double start = threadSeconds();
        shown.list.loadReminders();
        bool changed = false;
        // The connection is made after loadReminders returns, so the loop relies on changed
        // arriving later through the event loop. SingleShotConnection drops the connection after
        // its first emission, so connections do not pile up over iterations.
        QObject::connect(
            &shown.list, &zaz::TodoList::changed, &shown.tab, [&] { changed = true; }, Qt::SingleShotConnection);
        while (!changed)
            QApplication::processEvents();
        // UseManualTime makes the library take this value instead of wall time.
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(show)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

void completeAndUndo(benchmark::State &state)
{
    ShownTab shown;
    for (auto _ : state) {
        double start = threadSeconds();
        shown.list.complete(0);
        // Completing row 0 must both enable undo and take the table down to 9,999 rows before the
        // completion counts as done.
        while (!shown.list.canUndo() || shown.tab.todoTable()->count() != reminderCount - 1)
            QApplication::processEvents();
        const double completed = threadSeconds() - start;
        start = threadSeconds();
        shown.list.undo();
        shown.waitForRows();
        // The completion time goes out as a counter in milliseconds, and each iteration overwrites
        // it. Only the undo is the iteration time, which is why the benchmark is reported as
        // "undo".
        state.counters["complete_ms"] = completed * 1e3;
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(completeAndUndo)
    ->Name("undo")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

void paintPerRow(benchmark::State &state)
{
    ShownTab shown;
    QListWidget *table = shown.tab.todoTable();
    // Integer division of the viewport height by the first row's height. For example, a 580-pixel
    // viewport with 36-pixel rows gives 16 rows.
    const int rowsInView = table->viewport()->height() / table->sizeHintForRow(0);
    for (auto _ : state) {
        const double start = threadSeconds();
        // repaint paints at once rather than queuing an update, so the timed span holds the whole
        // paint.
        table->viewport()->repaint();
        state.SetIterationTime((threadSeconds() - start) / rowsInView);
    }
    state.counters["rows"] = rowsInView;
}
BENCHMARK(paintPerRow)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QApplication>(argc, argv);
}
