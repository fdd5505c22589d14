#pragma once

#include "reminders/reminders_store.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <ctime>

namespace zaz::BenchmarkTiming {

// Processor time in nanoseconds of `clock`: the whole process, or the calling thread.
inline qint64 processorTime(clockid_t clock)
{
    timespec time = {};
    ::clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// One request to a store, from asking to the answer on the UI thread.
struct Measured {
    qint64 elapsed = 0;
    qint64 processor = 0;
    qint64 uiThread = 0;
};

// Reports wall time per fetch as the benchmark's time, and beside it the processor time
// per fetch of all threads (a machine busy with other work stretches the wall time, not
// this) and the most the UI thread spent on one fetch, which bounds how long it is blocked.
class Measurements {
public:
    explicit Measurements(benchmark::State &state) : m_state(state) { }
    ~Measurements()
    {
        m_state.counters["cpu_ms"] = benchmark::Counter(double(m_processor) / 1e6, benchmark::Counter::kAvgIterations);
        m_state.counters["ui_thread_max_ms"] = double(m_uiThread) / 1e6;
    }
    void add(const Measured &measured)
    {
        m_state.SetIterationTime(double(measured.elapsed) / 1e9);
        m_processor += measured.processor;
        m_uiThread = qMax(m_uiThread, measured.uiThread);
    }

private:
    benchmark::State &m_state;
    qint64 m_processor = 0;
    qint64 m_uiThread = 0;
};

// Fetches all open reminders of `store`, from the request to the answer on this thread;
// an answer of other than `expected` reminders fails the benchmark.
inline Measured measureFetch(RemindersStore &store, qsizetype expected, benchmark::State &state)
{
    const qint64 processorBefore = processorTime(CLOCK_PROCESS_CPUTIME_ID);
    const qint64 uiThreadBefore = processorTime(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    store.fetchIncomplete(std::nullopt, &loop, [&](ReminderFetch fetch) {
        if (fetch.reminders.size() != expected)
            state.SkipWithError("wrong number of open items");
        loop.quit();
    });
    loop.exec();
    return {timer.nsecsElapsed(), processorTime(CLOCK_PROCESS_CPUTIME_ID) - processorBefore,
        processorTime(CLOCK_THREAD_CPUTIME_ID) - uiThreadBefore};
}

} // namespace zaz::BenchmarkTiming
