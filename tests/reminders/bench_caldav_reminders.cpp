#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/dav_requests.h"
#include "tests/support/benchmark_application.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fetch_measurements.h"
#include "tests/support/http_testing.h"
#include "tests/support/manual_time.h"
#include "tests/support/radicale_server.h"
#include "tests/support/xandikos_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace zaz;
using namespace zaz::BenchmarkTiming;

namespace {

constexpr int openItems = 1'000;

// One to-do item as another client leaves it; every other one completed.
QByteArray item(int i)
{
    return "BEGIN:VTODO\r\nUID:" + QByteArray::number(i) + "-8d1c6f0e4b3a@example.org\r\n" +
        "DTSTAMP:20240101T080000Z\r\nCREATED:20240101T080000Z\r\nDUE:20240501T090000Z\r\n" +
        (i % 2 ? "STATUS:COMPLETED\r\nCOMPLETED:20240102T080000Z\r\n" : "STATUS:NEEDS-ACTION\r\n") +
        "SUMMARY:To-do item number " + QByteArray::number(i) + " with a title of usual length\r\n" + "END:VTODO\r\n";
}

const QByteArray calendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";

// Radicale takes a whole calendar in one PUT and splits it into items; a few hundred at a
// time, as a loaded machine takes minutes for all.
bool fill(RadicaleServer &, const QUrl &url)
{
    for (int first = 0; first < 2 * openItems; first += 250) {
        QByteArray text = calendarHead;
        for (int i = first; i < first + 250; ++i)
            text += item(i);
        text += "END:VCALENDAR\r\n";
        const QUrl part = url.resolved(QUrl(QStringLiteral("part%1.ics").arg(first)));
        const testing::HttpAnswer answer = testing::httpRequest(
            "PUT", part, text, {{"Content-Type", "text/calendar"}}, RadicaleServer::userName, RadicaleServer::password);
        if (answer.status / 100 != 2)
            return false;
    }
    return true;
}

// Xandikos commits each PUT to Git, which takes minutes for thousands: the items go into the
// collection's repository in one commit while the server is stopped.
bool fill(XandikosServer &server, const QUrl &url)
{
    server.stop();
    const QString folder = server.storage() + url.path();
    for (int i = 0; i < 2 * openItems; ++i) {
        QFile file(folder + QString::number(i) + QStringLiteral(".ics"));
        if (!file.open(QIODevice::WriteOnly) || file.write(calendarHead + item(i) + "END:VCALENDAR\r\n") < 0)
            return false;
    }
    const auto git = [&folder](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral("git"),
            QStringList{QStringLiteral("-c"), QStringLiteral("user.name=bench"), QStringLiteral("-c"),
                QStringLiteral("user.email=bench@example.org")} +
                arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    return git({QStringLiteral("add"), QStringLiteral(".")}) &&
        git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("items")}) &&
        server.start();
}

// A server of each make with one calendar of `openItems` open to-do items and as many more
// completed; its URL, invalid when it cannot be made.
template <typename Server> const QUrl &calendar()
{
    static Server server;
    static const QUrl url = [] {
        if (!server.start())
            return QUrl();
        const QUrl url = server.makeCalendar(QStringLiteral("bench"));
        return url.isValid() && fill(server, url) ? url : QUrl();
    }();
    return url;
}

// What curl takes for the same listing from the same server: one calendar-query.
double curlSeconds(const QUrl &url)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
            QStringLiteral("%{time_total}"), QStringLiteral("-X"), QStringLiteral("REPORT"), QStringLiteral("-H"),
            QStringLiteral("Depth: 1"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/xml"),
            QStringLiteral("-u"), RadicaleServer::userName + u':' + RadicaleServer::password,
            QStringLiteral("--data-binary"), QString::fromUtf8(caldav::dav_body::todoQuery()), url.toString()});
    curl.waitForFinished(120000);
    return curl.readAllStandardOutput().toDouble();
}

// Heap in use, in bytes: what the process holds, whatever the C library keeps besides.
double heapInUse()
{
    return double(mallinfo2().uordblks);
}

struct Bench {
    ManualTime time{QDateTime::currentDateTimeUtc()};
    CalDavRemindersStore store;

    explicit Bench(const QUrl &url)
        : store(CalDavAccount{url.toString(), RadicaleServer::userName, url}, RadicaleServer::password, time)
    {
        QEventLoop loop;
        store.requestAccess(&loop, [&](bool) { loop.quit(); });
        loop.exec();
    }

    Measured fetch(benchmark::State &state) { return measureFetch(store, openItems, state); }
};

// The first fetch: every item transferred and parsed, beside curl's time for the same
// listing; and the heap the store then holds for each item of the calendar.
template <typename Server> void BM_FirstFetch(benchmark::State &state)
{
    const QUrl &url = calendar<Server>();
    if (!url.isValid()) {
        state.SkipWithError("the server did not start or take the items");
        return;
    }
    Measurements measurements(state);
    double curl = 0;
    double held = 0;
    for (auto _ : state) {
        curl += curlSeconds(url);
        const double before = heapInUse();
        Bench bench(url);
        measurements.add(bench.fetch(state));
        QThreadPool::globalInstance()->waitForDone();
        held += heapInUse() - before;
    }
    state.counters["curl_ms"] = benchmark::Counter(curl * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["held_bytes_per_item"] =
        benchmark::Counter(held / (2 * openItems), benchmark::Counter::kAvgIterations);
}

// A watch pass on an unchanged calendar: one sync request that names no item.
template <typename Server> void BM_UnchangedFetch(benchmark::State &state)
{
    const QUrl &url = calendar<Server>();
    if (!url.isValid()) {
        state.SkipWithError("the server did not start or take the items");
        return;
    }
    Bench bench(url);
    bench.fetch(state);
    Measurements measurements(state);
    for (auto _ : state) {
        const quint64 before = bench.store.requestsSent();
        measurements.add(bench.fetch(state));
        if (bench.store.requestsSent() != before + 1)
            state.SkipWithError("more than one request");
    }
}

// A store let go while it reads a 57 MB answer of 30 items of 1.9 MB (quitting, or the
// account connected again): how long the interface thread takes to let it go, and how
// long the worker then runs on before it stops.
void BM_LetGoWhileReading(benchmark::State &state)
{
    QByteArray responses;
    for (int i = 0; i < 30; ++i) {
        const QByteArray text = calendarHead + "BEGIN:VTODO\r\nUID:big-" + QByteArray::number(i) +
            "\r\nDTSTAMP:20240101T080000Z\r\nSUMMARY:big\r\nDESCRIPTION:" + QByteArray(1'900'000, 'x') +
            "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        responses += "<d:response><d:href>/cal/" + QByteArray::number(i) +
            ".ics</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag><c:calendar-data>" + text +
            "</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    const QByteArray multistatus =
        "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
        responses + "</d:multistatus>";
    FakeHttpServer server([&](const FakeHttpServer::Request &request) {
        if (request.verb == "PROPFIND")
            return FakeHttpServer::answer(207,
                "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/cal/</d:href><d:propstat><d:prop>"
                "<d:displayname>cal</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                "</d:response></d:multistatus>");
        return FakeHttpServer::answer(207, multistatus);
    });
    double drain = 0;
    for (auto _ : state) {
        auto bench = std::make_unique<Bench>(server.url(QStringLiteral("/cal/")));
        QObject receiver;
        bench->store.fetchIncomplete(std::nullopt, &receiver, [](ReminderFetch) {});
        QEventLoop loop;
        while (QThreadPool::globalInstance()->activeThreadCount() == 0)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer timer;
        timer.start();
        bench.reset();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        QThreadPool::globalInstance()->waitForDone();
        drain += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["worker_runs_on_ms"] = benchmark::Counter(drain, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_FirstFetch<RadicaleServer>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstFetch<XandikosServer>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UnchangedFetch<RadicaleServer>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_UnchangedFetch<XandikosServer>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LetGoWhileReading)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return zaz::runBenchmarksIn<QCoreApplication>(argc, argv);
}
