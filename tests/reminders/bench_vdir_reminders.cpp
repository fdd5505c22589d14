#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/fetch_measurements.h"
#include "tests/support/memory_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zaz;
using namespace zaz::BenchmarkTiming;

namespace {

constexpr int listSize = 10'000;

// A list of `listSize` to-do items as todoman writes them, a third of them completed.
const QTemporaryDir &vdir()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const QString list = dir.filePath(QStringLiteral("tasks"));
        QDir().mkpath(list);
        for (int i = 0; i < listSize; ++i) {
            const QByteArray uid = QByteArray::number(i) + "-8d1c6f0e4b3a@example.org";
            QFile file(list + u'/' + QString::fromLatin1(uid) + QStringLiteral(".ics"));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:io.barrera.todoman\r\nBEGIN:VTODO\r\n"
                       "CREATED;VALUE=DATE-TIME:20240101T080000Z\r\n"
                       "DTSTAMP;VALUE=DATE-TIME:20240101T080000Z\r\n"
                       "DUE;VALUE=DATE-TIME:20240501T090000Z\r\n"
                       "LAST-MODIFIED;VALUE=DATE-TIME:20240101T080000Z\r\nSEQUENCE:1\r\n");
            file.write(i % 3 == 0 ? "STATUS:COMPLETED\r\nCOMPLETED;VALUE=DATE-TIME:20240102T080000Z\r\n"
                                  : "STATUS:NEEDS-ACTION\r\n");
            file.write("SUMMARY:To-do item number " + QByteArray::number(i) + " with a title of usual length\r\n");
            file.write("UID:" + uid + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        }
        return true;
    }();
    Q_UNUSED(made);
    return dir;
}

struct Bench {
    MemorySettings settings;
    VdirRemindersStore store;

    Bench()
        : store(vdir().path(), QStringLiteral("bench"), settings, [](const QString &, auto answer) { answer(true); })
    {
        QEventLoop loop;
        store.requestAccess(&loop, [&](bool) { loop.quit(); });
        loop.exec();
    }

    Measured fetch(benchmark::State &state) { return measureFetch(store, listSize - (listSize + 2) / 3, state); }
};

// The first fetch of a store: every file read and parsed.
void BM_FirstFetch(benchmark::State &state)
{
    Measurements measurements(state);
    for (auto _ : state) {
        Bench bench;
        measurements.add(bench.fetch(state));
    }
}

// A later fetch with nothing changed: one stat per file, parsed items reused.
void BM_UnchangedFetch(benchmark::State &state)
{
    Bench bench;
    bench.fetch(state);
    Measurements measurements(state);
    for (auto _ : state)
        measurements.add(bench.fetch(state));
}

} // namespace

BENCHMARK(BM_FirstFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UnchangedFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QCoreApplication>(argc, argv);
}
