// Peak memory and time of one large or endless answer through the WebDAV client, on the
// real event loop and timers; the server is a thread of this program that sends from one
// reused megabyte, so what grows is the client's. Run by hand, several times:
//   bench_web_dav_answer length|chunked|endless [MEGABYTES]

#include "base/system_time_source.h"
#include "reminders/caldav/web_dav_client.h"
#include "tests/support/streaming_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace zaz;

namespace {

// The process's peak resident memory so far, in megabytes (VmHWM).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? argv[1] : "length";
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 64;
    const std::unique_ptr<StreamingHttpServer> server = mode == "length" ? StreamingHttpServer::withLength(megabytes)
        : mode == "chunked"                                              ? StreamingHttpServer::chunked(megabytes)
                                                                         : StreamingHttpServer::chunked(std::nullopt);
    if (!server->listening()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 2;
    }
    const QUrl url = server->url(QStringLiteral("/cal/"));
    SystemTimeSource time;
    caldav::WebDavClient client(url, QStringLiteral("user"), QStringLiteral("pw"), time);
    const double before = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    client.send({"REPORT", url, {{"Depth", "1"}}, "<report/>"}, [&](caldav::WebDavResponse response) {
        std::printf("%s %lld MB: %s, body %.1f MB, %.2f s, %.0f MB sent, peak %.0f MB (%.0f MB before)\n",
            mode.constData(), mode == "endless" ? 0 : megabytes,
            qPrintable(response.failure ? response.failure->reason : QString::number(response.status)),
            response.body.size() / 1048576.0, clock.elapsed() / 1000.0, server->bytesSent() / 1048576.0,
            peakMegabytes(), before);
        app.quit();
    });
    app.exec();
    return 0;
}
