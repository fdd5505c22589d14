// How long one pass of the reminder watcher holds the UI thread, on a vdir list of 10,000
// open items all due within the watched six hours (the worst case: every one is sorted
// and looked up) and an announced list already full.

#include "companion/reminder_watcher.h"
#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

constexpr int listSize = 10'000;
const QDateTime start(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// `listSize` open items due one to six hours before `start`, a second apart.
void writeList(const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < listSize; ++i) {
        const QByteArray uid = QByteArray::number(i) + "-watch@example.org";
        const QByteArray due = start.addSecs(-3600 - i).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        QFile file(folder + u'/' + QString::fromLatin1(uid) + QStringLiteral(".ics"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the list");
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
            "\r\nDTSTAMP:20240101T000000Z\r\nDUE:" + due + "\r\nSUMMARY:Item " + QByteArray::number(i) +
            "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    }
}

qint64 threadTime()
{
    timespec time = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Each iteration is one pass, from the timer firing to the announcement. The benchmark's
// time is the UI thread's processor time over the whole pass, which bounds the longest
// time it was held; the wall time, the store's reading included, is reported beside it.
void BM_WatcherPass(benchmark::State &state)
{
    QTemporaryDir scratch;
    writeList(scratch.filePath(QStringLiteral("reminders/tasks")));
    MemorySettings storeSettings;
    VdirRemindersStore store(scratch.filePath(QStringLiteral("reminders")), QStringLiteral("bench"), storeSettings,
        [](const QString &, auto answer) { answer(true); });
    {
        QEventLoop loop;
        store.requestAccess(&loop, [&](bool) { loop.quit(); });
        loop.exec();
    }
    ManualTime time(start);
    MemorySettings settings;
    QStringList full;
    for (int i = 0; i < ReminderWatcher::announcedLimit; ++i)
        full.append(QStringLiteral("%1-watch@example.org@%2").arg(i).arg(start.addSecs(-3600 - i).toSecsSinceEpoch()));
    settings.setValue(ReminderWatcher::announcedKey, full);

    ReminderWatcher watcher(store, time, settings);
    QEventLoop loop;
    int announced = 0;
    watcher.onDue = [&](const Reminder &) {
        ++announced;
        loop.quit();
    };
    // The first pass reads and parses every file; the passes measured reuse them.
    watcher.start();
    loop.exec();

    qint64 longestWall = 0;
    qint64 longestUiThread = 0;
    for (auto _ : state) {
        const qint64 before = threadTime();
        QElapsedTimer wall;
        wall.start();
        time.advance(60s);
        loop.exec();
        const qint64 uiThread = threadTime() - before;
        state.SetIterationTime(double(uiThread) / 1e9);
        longestUiThread = qMax(longestUiThread, uiThread);
        longestWall = qMax(longestWall, wall.nsecsElapsed());
    }
    state.counters["longest_ui_thread_ms"] = double(longestUiThread) / 1e6;
    state.counters["longest_wall_ms"] = double(longestWall) / 1e6;
    if (announced != int(state.iterations()) + 1)
        state.SkipWithError("a pass announced nothing");
}

} // namespace

BENCHMARK(BM_WatcherPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QCoreApplication>(argc, argv);
}
