#include "reminders/caldav/caldav_reminders_store.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/fetch_measurements.h"
#include "tests/support/http_testing.h"
#include "tests/support/manual_time.h"
#include "tests/support/radicale_server.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

using namespace zaz;
using namespace zaz::BenchmarkTiming;

namespace {

constexpr int openItems = 1'000;

// A Radicale server with one calendar of `openItems` open to-do items and as many more
// completed, as other clients would have left them; its URL, invalid when it cannot be made.
const QUrl &calendar()
{
    static RadicaleServer server;
    static const QUrl url = [] {
        if (!server.start())
            return QUrl();
        const QUrl url = server.makeCalendar(QStringLiteral("bench"));
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
        for (int i = 0; i < 2 * openItems; ++i) {
            text += "BEGIN:VTODO\r\nUID:" + QByteArray::number(i) + "-8d1c6f0e4b3a@example.org\r\n" +
                "DTSTAMP:20240101T080000Z\r\nCREATED:20240101T080000Z\r\nDUE:20240501T090000Z\r\n" +
                (i % 2 ? "STATUS:COMPLETED\r\nCOMPLETED:20240102T080000Z\r\n" : "STATUS:NEEDS-ACTION\r\n") +
                "SUMMARY:To-do item number " + QByteArray::number(i) + " with a title of usual length\r\n" +
                "END:VTODO\r\n";
        }
        text += "END:VCALENDAR\r\n";
        // One PUT of the whole calendar: Radicale splits it into items.
        const testing::HttpAnswer answer = testing::httpRequest(
            "PUT", url, text, {{"Content-Type", "text/calendar"}}, RadicaleServer::userName, RadicaleServer::password);
        return answer.status / 100 == 2 ? url : QUrl();
    }();
    return url;
}

struct Bench {
    ManualTime time{QDateTime::currentDateTimeUtc()};
    CalDavRemindersStore store{
        CalDavAccount{calendar().toString(), RadicaleServer::userName, calendar()}, RadicaleServer::password, time};

    Bench()
    {
        QEventLoop loop;
        store.requestAccess(&loop, [&](bool) { loop.quit(); });
        loop.exec();
    }

    Measured fetch(benchmark::State &state) { return measureFetch(store, openItems, state); }
};

// The first fetch: every item transferred and parsed.
void BM_FirstFetch(benchmark::State &state)
{
    if (!calendar().isValid()) {
        state.SkipWithError("Radicale did not start");
        return;
    }
    Measurements measurements(state);
    for (auto _ : state) {
        Bench bench;
        measurements.add(bench.fetch(state));
    }
}

// A watch pass on an unchanged calendar: one sync request that names no item.
void BM_UnchangedFetch(benchmark::State &state)
{
    if (!calendar().isValid()) {
        state.SkipWithError("Radicale did not start");
        return;
    }
    Bench bench;
    bench.fetch(state);
    Measurements measurements(state);
    for (auto _ : state) {
        const quint64 before = bench.store.requestsSent();
        measurements.add(bench.fetch(state));
        if (bench.store.requestsSent() != before + 1)
            state.SkipWithError("more than one request");
    }
}

} // namespace

BENCHMARK(BM_FirstFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UnchangedFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QCoreApplication>(argc, argv);
}
