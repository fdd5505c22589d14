// The CalDAV code against servers that misbehave: a fake server of the test's own gives the
// answers no real server would (loops, downgrades, endless or malformed bodies, conflicts).

#include "reminders/caldav/caldav_account.h"
#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/multistatus.h"
#include "reminders/caldav/server_discovery.h"
#include "reminders/caldav/url_policy.h"
#include "reminders/caldav/web_dav_client.h"
#include "reminders/ical/todo_text.h"
#include "reminders/vdir/item_files.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/manual_time.h"
#include "tests/support/reminders_testing.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zaz;
using namespace zaz::caldav;
using namespace zaz::testing;

namespace {

const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QByteArray todo(const QByteArray &uid, const QByteArray &extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
        "\r\nDTSTAMP:20240401T080000Z\r\nSUMMARY:" + uid + "\r\n" + extra + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

QByteArray multistatus(const QByteArray &responses)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
        responses + "</d:multistatus>";
}

QByteArray itemResponse(const QByteArray &href, const QByteArray &etag, const QByteArray &data)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
        "</d:getetag><c:calendar-data>" + QString::fromUtf8(data).toHtmlEscaped().toUtf8() +
        "</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

QByteArray etagResponse(const QByteArray &href, const QByteArray &etag)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
        "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

QByteArrayList hrefsIn(const QByteArray &body)
{
    QByteArrayList hrefs;
    static const QRegularExpression href(u"<d:href>([^<]*)</d:href>"_s);
    for (const QRegularExpressionMatch &match : href.globalMatch(QString::fromUtf8(body)))
        hrefs.append(match.captured(1).toUtf8());
    return hrefs;
}

// A collection at /cal/: its items by path, each with an ETag. Without a sync token it
// offers no sync (every REPORT lists the items); with one it answers a sync as Xandikos
// does, with ETags only, and the items' data to a multiget.
struct FakeCollection {
    struct Item {
        QByteArray etag;
        QByteArray text;
    };
    QMap<QByteArray, Item> items;
    QByteArray syncToken;
    // Answers given instead of the collection's own, for the REPORT and for the PUTs.
    QList<QByteArray> reportAnswers;
    QList<QByteArray> putAnswers;
    // The hrefs each multiget asked for; those it tells fail are answered 503.
    QList<QByteArrayList> multigets;
    std::function<bool(const QByteArrayList &hrefs)> failMultiget;

    QByteArray answer(const FakeHttpServer::Request &request)
    {
        if (request.verb == "PROPFIND") {
            return FakeHttpServer::answer(207,
                multistatus("<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:displayname>fake</d:displayname>"
                            "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype></d:prop>"
                            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"));
        }
        if (request.verb == "REPORT") {
            if (!reportAnswers.isEmpty())
                return reportAnswers.takeFirst();
            if (!syncToken.isEmpty() && request.body.contains("sync-collection")) {
                QByteArray responses;
                for (auto item = items.cbegin(); item != items.cend(); ++item)
                    responses += etagResponse(item.key(), item->etag);
                return FakeHttpServer::answer(
                    207, multistatus(responses + "<d:sync-token>" + syncToken + "</d:sync-token>"));
            }
            if (request.body.contains("calendar-multiget")) {
                multigets.append(hrefsIn(request.body));
                if (failMultiget && failMultiget(multigets.last()))
                    return FakeHttpServer::answer(503);
                QByteArray responses;
                for (const QByteArray &href : multigets.last()) {
                    if (items.contains(href))
                        responses += itemResponse(href, items[href].etag, items[href].text);
                }
                return FakeHttpServer::answer(207, multistatus(responses));
            }
            QByteArray responses;
            for (auto item = items.cbegin(); item != items.cend(); ++item)
                responses += itemResponse(item.key(), item->etag, item->text);
            return FakeHttpServer::answer(207, multistatus(responses));
        }
        if (request.verb == "GET") {
            if (!items.contains(request.path))
                return FakeHttpServer::answer(404);
            const Item &item = items[request.path];
            return FakeHttpServer::answer(200, item.text, "ETag: " + item.etag + "\r\n");
        }
        if (request.verb == "PUT") {
            if (!putAnswers.isEmpty())
                return putAnswers.takeFirst();
            const QByteArray ifMatch = request.headers.value("if-match");
            if (!ifMatch.isEmpty() && (!items.contains(request.path) || items[request.path].etag != ifMatch))
                return FakeHttpServer::answer(412);
            if (request.headers.value("if-none-match") == "*" && items.contains(request.path))
                return FakeHttpServer::answer(412);
            items[request.path] = {"\"" + QByteArray::number(items.size() + 100) + "\"", request.body};
            return FakeHttpServer::answer(204);
        }
        if (request.verb == "DELETE")
            return FakeHttpServer::answer(items.remove(request.path) ? 204 : 404);
        return FakeHttpServer::answer(405);
    }
};

// A calendar collection at /dav/ that takes every kind of item.
QByteArray calendarAnswer()
{
    return FakeHttpServer::answer(207,
        multistatus("<d:response><d:href>/dav/</d:href><d:propstat><d:prop><d:displayname>elsewhere</d:displayname>"
                    "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype></d:prop>"
                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"));
}

const QByteArray userAndPassword = "Basic " + QByteArray("user:pw").toBase64();

QStringList verbsOf(const FakeHttpServer &server)
{
    QStringList verbs;
    for (const FakeHttpServer::Request &request : server.requests())
        verbs.append(QString::fromLatin1(request.verb));
    return verbs;
}

} // namespace

class TestCalDavFaultyServers : public QObject {
    Q_OBJECT

    ManualTime m_time{now};
    FakeCollection m_collection;
    FakeHttpServer m_server{[this](const FakeHttpServer::Request &request) { return m_collection.answer(request); }};

    std::unique_ptr<CalDavRemindersStore> grantedStore()
    {
        auto store = std::make_unique<CalDavRemindersStore>(
            CalDavAccount{m_server.url().toString(), u"user"_s, m_server.url(u"/cal/"_s)}, u"pw"_s, m_time);
        if (!requestAccess(*store))
            qFatal("the fake server refused access");
        return store;
    }

    WebDavResponse send(WebDavClient &client, const QUrl &url)
    {
        std::optional<WebDavResponse> response;
        client.send({"GET", url, {}, {}}, [&](WebDavResponse r) { response = std::move(r); });
        if (!QTest::qWaitFor([&] { return response.has_value(); }, 10000))
            qFatal("the client never answered");
        return *response;
    }

    CalDavDiscoveryResult discover(CalDavServerDiscovery &discovery, const QString &address)
    {
        std::optional<CalDavDiscoveryResult> result;
        discovery.start(address, u"user"_s, u"pw"_s, [&](CalDavDiscoveryResult r) { result = std::move(r); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            qFatal("the discovery never answered");
        return *result;
    }

private slots:
    void init() { m_collection = {}; }

    void addressesAndRedirectsThatMayBeUsed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("bare host is https") << u"dav.example.org"_s << u"https://dav.example.org/"_s;
        QTest::newRow("bare LAN address is https") << u"192.168.1.5:5232"_s << u"https://192.168.1.5:5232/"_s;
        QTest::newRow("bare loopback is plain http") << u"127.0.0.1:5232"_s << u"http://127.0.0.1:5232/"_s;
        QTest::newRow("bare localhost is plain http") << u"localhost:5232/dav/"_s << u"http://localhost:5232/dav/"_s;
        QTest::newRow("loopback asking for https") << u"https://127.0.0.1:5232"_s << u"https://127.0.0.1:5232/"_s;
        QTest::newRow("host and path") << u"dav.example.org/u/ruvove/"_s << u"https://dav.example.org/u/ruvove/"_s;
        QTest::newRow("plain http elsewhere") << u"http://dav.example.org"_s << QString();
        QTest::newRow("plain http to this computer") << u"http://127.0.0.1:5232"_s << u"http://127.0.0.1:5232/"_s;
        QTest::newRow("localhost") << u"http://localhost/dav/"_s << u"http://localhost/dav/"_s;
        QTest::newRow("IPv6 loopback") << u"http://[::1]:8080/"_s << u"http://[::1]:8080/"_s;
        QTest::newRow("loopback written short") << u"http://127.1:5232"_s << u"http://127.0.0.1:5232/"_s;
        QTest::newRow("loopback mapped into IPv6") << u"http://[::ffff:7f00:1]/"_s << u"http://[::ffff:127.0.0.1]/"_s;
        QTest::newRow("a name that looks like loopback") << u"http://127.0.0.999/"_s << QString();
        QTest::newRow("loopback as a subdomain") << u"http://127.0.0.1.example.org/"_s << QString();
        QTest::newRow("IPv6 that embeds 127") << u"http://[::127.0.0.1]/"_s << QString();
        QTest::newRow("credentials in the address") << u"https://me:secret@dav.example.org/"_s << QString();
        QTest::newRow("another scheme") << u"ftp://dav.example.org/"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString();
    }

    void addressesAndRedirectsThatMayBeUsed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(CalDavAccount::normalisedAddress(typed).toString(), normalised);
    }

    void anUnusableAddressIsNeverContacted()
    {
        CalDavServerDiscovery discovery(m_time);
        std::optional<CalDavDiscoveryResult> result;
        discovery.start(u"http://dav.example.org/"_s, u"user"_s, u"pw"_s, [&](CalDavDiscoveryResult r) { result = r; });
        QVERIFY(!result);
        QTRY_VERIFY(result);
        QCOMPARE(std::get<CalDavFailure>(*result).kind, CalDavFailureKind::UnusableAddress);

        CalDavRemindersStore store(CalDavAccount{u"http://dav.example.org/"_s, u"user"_s, {}}, u"pw"_s, m_time);
        QVERIFY(!store.unavailableReason().isEmpty());
        QVERIFY(!requestAccess(store));
        QCOMPARE(store.access(), RemindersAccess::NotDetermined);
    }

    void redirectsAreCheckedHopByHop_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https to https elsewhere") << u"https://a.example/"_s << u"https://b.example/"_s << true;
        QTest::newRow("https down to http") << u"https://a.example/"_s << u"http://a.example/"_s << false;
        QTest::newRow("https down to loopback http") << u"https://a.example/"_s << u"http://127.0.0.1/"_s << false;
        QTest::newRow("loopback up to https") << u"http://127.0.0.1/"_s << u"https://a.example/"_s << true;
        QTest::newRow("loopback to http elsewhere") << u"http://127.0.0.1/"_s << u"http://a.example/"_s << false;
    }

    void redirectsAreCheckedHopByHop()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
    }

    void boundedAnswers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mostRequests");
        QTest::newRow("redirect loop") << FakeHttpServer::answer(302, {}, "Location: /\r\n")
                                       << int(CalDavFailureKind::RefusedRedirect) << 2;
        QTest::newRow("redirect to plain http elsewhere")
            << FakeHttpServer::answer(301, {}, "Location: http://dav.example.org/\r\n")
            << int(CalDavFailureKind::RefusedRedirect) << 1;
        QTest::newRow("body past the limit")
            << FakeHttpServer::answer(200, QByteArray(4096, 'x')) << int(CalDavFailureKind::Malformed) << 1;
        QTest::newRow("length past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nxx")
            << int(CalDavFailureKind::Malformed) << 1;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << int(CalDavFailureKind::Unreachable)
                                  << 4; // Qt tries a broken connection again
    }

    void boundedAnswers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, kind);
        QFETCH(int, mostRequests);
        FakeHttpServer server([&](const FakeHttpServer::Request &) { return raw; });
        WebDavClient client(server.url(), u"user"_s, u"pw"_s, m_time);
        client.setBodyLimit(1024);
        const WebDavResponse response = send(client, server.url(u"/cal/"_s));
        QVERIFY(response.failure);
        QCOMPARE(int(response.failure->kind), kind);
        QVERIFY2(server.requests().size() <= mostRequests, QByteArray::number(server.requests().size()));
    }

    void redirectsEndAfterAFew()
    {
        int hops = 0;
        FakeHttpServer server([&](const FakeHttpServer::Request &) {
            return FakeHttpServer::answer(307, {}, "Location: /hop" + QByteArray::number(++hops) + "\r\n");
        });
        WebDavClient client(server.url(), u"user"_s, u"pw"_s, m_time);
        const WebDavResponse response = send(client, server.url());
        QCOMPARE(response.failure->kind, CalDavFailureKind::RefusedRedirect);
        QCOMPARE(server.requests().size(), WebDavClient::mostRedirects + 1);
    }

    void aSilentServerTimesOut()
    {
        FakeHttpServer server([](const FakeHttpServer::Request &) { return QByteArray(); });
        WebDavClient client(server.url(), u"user"_s, u"pw"_s, m_time);
        client.setTimeout(15s);
        std::optional<WebDavResponse> response;
        client.send({"GET", server.url(), {}, {}}, [&](WebDavResponse r) { response = std::move(r); });
        QTRY_COMPARE(server.requests().size(), 1);
        m_time.advance(14s);
        QTest::qWait(50);
        QVERIFY(!response);
        m_time.advance(1s);
        QVERIFY(response && response->failure);
        QCOMPARE(response->failure->kind, CalDavFailureKind::Timeout);
    }

    // A server that keeps sending, a byte at a time, never ends the request: the time-out
    // counts from the request, not from the last byte.
    void aTricklingAnswerEndsAtTheTimeout()
    {
        FakeHttpServer server([](const FakeHttpServer::Request &) { return QByteArray(); });
        WebDavClient client(server.url(), u"user"_s, u"pw"_s, m_time);
        client.setTimeout(15s);
        std::optional<WebDavResponse> response;
        client.send({"REPORT", server.url(), {}, {}}, [&](WebDavResponse r) { response = std::move(r); });
        QTRY_COMPARE(server.requests().size(), 1);
        server.sendToWaiting("HTTP/1.1 207 Multi-Status\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int second = 1; second <= 20 && !response; ++second) {
            server.sendToWaiting("1\r\nx\r\n");
            QTest::qWait(20); // the byte reaches the client
            m_time.advance(1s);
            QVERIFY2(!response || second == 15, QByteArray::number(second));
        }
        QVERIFY(response && response->failure);
        QCOMPARE(response->failure->kind, CalDavFailureKind::Timeout);
    }

    void credentialsGoAsBasicAuthentication()
    {
        WebDavClient client(m_server.url(), u"ルヴォヴ"_s, u"p:w"_s, m_time);
        send(client, m_server.url(u"/cal/x.ics"_s));
        QCOMPARE(m_server.requests().first().headers.value("authorization"),
            "Basic " + u"ルヴォヴ:p:w"_s.toUtf8().toBase64());
    }

    // The password goes only to the origin the account names (scheme, host, port), and
    // another origin's answers are never taken for the account's: a request or redirect
    // there fails, naming where it pointed, and nothing reaches it.
    void credentialsStayWithTheAccountsOrigin_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("followed");
        // {home} is the account's server on 127.0.0.1, {neighbour} another port there and
        // {other} a server on 127.0.0.2.
        QTest::newRow("redirect within the origin") << u"{home}/start"_s << u"{home}/dav/"_s << true;
        QTest::newRow("redirect to another address") << u"{home}/start"_s << u"{other}/dav/"_s << false;
        QTest::newRow("redirect to another port") << u"{home}/start"_s << u"{neighbour}/dav/"_s << false;
        QTest::newRow("redirect to another name of this computer")
            << u"{home}/start"_s << u"http://localhost:{homePort}/dav/"_s << false;
        QTest::newRow("redirect up to https") << u"{home}/start"_s << u"https://127.0.0.1:{homePort}/dav/"_s << false;
        QTest::newRow("request to another address") << u"{other}/dav/"_s << QString() << false;
    }

    void credentialsStayWithTheAccountsOrigin()
    {
        QFETCH(QString, request);
        QFETCH(QString, location);
        QFETCH(bool, followed);
        QByteArray redirect;
        const auto answer = [&](const FakeHttpServer::Request &request) {
            return request.path == "/start" ? FakeHttpServer::answer(307, {}, "Location: " + redirect + "\r\n")
                                            : calendarAnswer();
        };
        FakeHttpServer home(answer);
        FakeHttpServer neighbour(answer);
        FakeHttpServer other(answer, QHostAddress(u"127.0.0.2"_s));
        QVERIFY2(other.url().port() > 0, "cannot listen on 127.0.0.2");
        const auto fill = [&](QString text) {
            return text.replace(u"{home}"_s, home.url(QString()).toString())
                .replace(u"{neighbour}"_s, neighbour.url(QString()).toString())
                .replace(u"{other}"_s, other.url(QString()).toString())
                .replace(u"{homePort}"_s, QString::number(home.url().port()));
        };
        redirect = fill(location).toUtf8();

        WebDavClient client(home.url(), u"user"_s, u"pw"_s, m_time);
        const WebDavResponse response = send(client, QUrl(fill(request)));
        for (const FakeHttpServer::Request &received : home.requests())
            QCOMPARE(received.headers.value("authorization"), userAndPassword);
        QCOMPARE(neighbour.requests().size() + other.requests().size(), 0);
        if (followed) {
            QVERIFY(!response.failure);
            QCOMPARE(response.status, 207);
            QCOMPARE(home.requests().size(), 2);
            return;
        }
        QVERIFY(response.failure);
        QCOMPARE(response.failure->kind, CalDavFailureKind::OtherServer);
        QCOMPARE(response.failure->elsewhere, QUrl(fill(location.isEmpty() ? request : location)));
        QCOMPARE(home.requests().size(), location.isEmpty() ? 0 : 1);
    }

    // A provider's well-known address may send us to another server: that address comes
    // back for the user to connect to, and only a discovery started there reaches it.
    void discoveryProposesAnotherServerWithoutContactingIt()
    {
        FakeHttpServer other(
            [](const FakeHttpServer::Request &) { return calendarAnswer(); }, QHostAddress(u"127.0.0.2"_s));
        FakeHttpServer home([&](const FakeHttpServer::Request &request) {
            return request.path == "/.well-known/caldav"
                ? FakeHttpServer::answer(301, {}, "Location: " + other.url(u"/dav/"_s).toEncoded() + "\r\n")
                : FakeHttpServer::answer(404);
        });
        CalDavServerDiscovery discovery(m_time);
        const CalDavDiscoveryResult first = discover(discovery, home.url().toString());
        const auto *failure = std::get_if<CalDavFailure>(&first);
        QVERIFY(failure);
        QCOMPARE(failure->kind, CalDavFailureKind::OtherServer);
        QCOMPARE(failure->elsewhere, other.url(u"/dav/"_s));
        QVERIFY(other.requests().isEmpty());

        const CalDavDiscoveryResult second = discover(discovery, failure->elsewhere.toString());
        const auto *found = std::get_if<QList<CalDavCollection>>(&second);
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().url, other.url(u"/dav/"_s));
        QCOMPARE(other.requests().first().headers.value("authorization"), userAndPassword);
    }

    void multistatusReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("readable");
        QTest::newRow("well formed") << multistatus(itemResponse("/cal/a.ics", "\"1\"", todo("a"))) << true;
        QTest::newRow("truncated") << multistatus(itemResponse("/cal/a.ics", "\"1\"", todo("a"))).chopped(5) << false;
        QTest::newRow("not a multistatus") << QByteArray("<html><body>hello</body></html>") << false;
        QTest::newRow("not XML") << QByteArray("BEGIN:VCALENDAR") << false;
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>&b;</d:href></d:response>"
                          "</d:multistatus>")
            << false;
        QTest::newRow("nested too deeply") << multistatus("<d:response>" + QByteArray("<x>").repeated(200) +
                                                  QByteArray("</x>").repeated(200) + "</d:response>")
                                           << false;
    }

    void multistatusReading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, readable);
        QCOMPARE(readMultistatus(xml).has_value(), readable);
    }

    void propertiesSplitOverPropstatsAreMerged()
    {
        const std::optional<Multistatus> read = readMultistatus(multistatus(
            "<d:response><d:href>/cal/</d:href>"
            "<d:propstat><d:prop><d:displayname>家</d:displayname><d:sync-token>t1</d:sync-token></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
            "<d:propstat><d:prop><a:calendar-color xmlns:a=\"http://apple.com/ns/ical/\">#FF0000FF</a:calendar-color>"
            "</d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>"
            "<d:response><d:href>/cal/gone.ics</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>"
            "<d:sync-token>t2</d:sync-token>"));
        QVERIFY(read);
        QCOMPARE(read->resources.size(), 2);
        QCOMPARE(read->resources[0].displayName, u"家"_s);
        QCOMPARE(read->resources[0].syncToken, u"t1"_s);
        QVERIFY(read->resources[0].color.isEmpty());
        QCOMPARE(read->resources[1].status, 404);
        QCOMPARE(read->syncToken, u"t2"_s);
    }

    void faultyAnswersKeepTheLastListNotCurrent_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("kind");
        QTest::newRow("server error") << FakeHttpServer::answer(503) << int(CalDavFailureKind::Unreachable);
        QTest::newRow("garbage XML") << FakeHttpServer::answer(207, "<d:multistatus xmlns:d=\"DAV:\"><d:resp")
                                     << int(CalDavFailureKind::Malformed);
        QTest::newRow("not found") << FakeHttpServer::answer(404) << int(CalDavFailureKind::NotCalDav);
        // Nothing listens there: the address is never contacted.
        QTest::newRow("redirect to another server")
            << FakeHttpServer::answer(307, {}, "Location: http://127.0.0.2:9/cal/\r\n")
            << int(CalDavFailureKind::OtherServer);
    }

    void faultyAnswersKeepTheLastListNotCurrent()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, kind);
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        QCOMPARE(titles(fetchIncomplete(*store).reminders), QStringList{u"a"_s});

        // Both the sync and the query that may follow it answer so.
        m_collection.reportAnswers = {raw, raw};
        const ReminderFetch fetch = fetchIncomplete(*store);
        m_collection.reportAnswers.clear();
        QVERIFY(!fetch.failure.isEmpty());
        QVERIFY(fetch.stale);
        QCOMPARE(titles(fetch.reminders), QStringList{u"a"_s});
        QCOMPARE(int(store->lastFailure()->kind), kind);
        QCOMPARE(store->access(), RemindersAccess::Granted);
        QCOMPARE(store->displayName(), u"『127.0.0.1』のリマインダー"_s);

        const ReminderFetch again = fetchIncomplete(*store);
        QVERIFY(again.failure.isEmpty());
        QVERIFY(!again.stale);
    }

    void itemsLibicalRefusesAreSkippedAlone()
    {
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        m_collection.items["/cal/bad.ics"] = {"\"2\"", todo("bad", "DUE:not a date\r\n")};
        m_collection.items["/cal/huge.ics"] = {"\"3\"", todo("huge", "X-PAD:" + QByteArray(3'000'000, 'x') + "\r\n")};
        m_collection.items["/cal/event.ics"] = {"\"4\"", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"};
        // An item outside the collection is no item of it.
        m_collection.items["/elsewhere/b.ics"] = {"\"5\"", todo("b")};
        const auto store = grantedStore();
        const ReminderFetch fetch = fetchIncomplete(*store);
        QVERIFY(fetch.failure.isEmpty());
        QCOMPARE(titles(fetch.reminders), QStringList{u"a"_s});
        QMap<QString, SkipReason> skipped;
        for (const SkippedItem &item : fetch.skipped)
            skipped.insert(item.path, item.reason);
        QCOMPARE(skipped.value(u"/cal/bad.ics"_s), SkipReason::Malformed);
        QCOMPARE(skipped.value(u"/cal/huge.ics"_s), SkipReason::TooLarge);
        QVERIFY(!skipped.contains(u"/elsewhere/b.ics"_s));
    }

    void aConflictIsResolvedByReadingAgainOnce()
    {
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        Reminder reminder = fetchIncomplete(*store).reminders.first();
        reminder.markCompleted(now);
        // Another client edits the item between our read and our write.
        m_collection.putAnswers = {FakeHttpServer::answer(412)};
        const qsizetype before = m_server.requests().size();
        const WriteResult result = saveReporting(*store, reminder);
        QCOMPARE(result.failure, std::nullopt);
        QCOMPARE(verbsOf(m_server).mid(before), (QStringList{u"GET"_s, u"PUT"_s, u"GET"_s, u"PUT"_s}));
        QVERIFY(m_collection.items["/cal/a.ics"].text.contains("STATUS:COMPLETED"));
    }

    void aSecondConflictFailsTheCommit()
    {
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        Reminder reminder = fetchIncomplete(*store).reminders.first();
        reminder.markCompleted(now);
        m_collection.putAnswers = {FakeHttpServer::answer(412), FakeHttpServer::answer(412)};
        QVERIFY(saveReporting(*store, reminder).failure.has_value());
        QVERIFY(!m_collection.items["/cal/a.ics"].text.contains("STATUS:COMPLETED"));
    }

    void anItemDeletedMeanwhileIsGone()
    {
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        Reminder reminder = fetchIncomplete(*store).reminders.first();
        reminder.markCompleted(now);
        m_collection.items.remove("/cal/a.ics");
        const WriteResult result = saveReporting(*store, reminder);
        QCOMPARE(result.failure, std::nullopt);
        QCOMPARE(result.gone, QStringList{u"a"_s});
    }

    void aFailedCommitDeletesWhatItCreated()
    {
        const auto store = grantedStore();
        const ReminderList list = *defaultList(*store);
        store->saveWithoutCommit(RemindersStore::createReminder(list, u"first"_s));
        store->saveWithoutCommit(RemindersStore::createReminder(list, u"second"_s));
        m_collection.putAnswers = {FakeHttpServer::answer(201), FakeHttpServer::answer(507)};
        QVERIFY(commit(*store).has_value());
        QStringList verbs = verbsOf(m_server);
        QCOMPARE(verbs.mid(verbs.size() - 3), (QStringList{u"PUT"_s, u"PUT"_s, u"DELETE"_s}));
        QCOMPARE(m_server.requests().last().path, m_server.requests()[m_server.requests().size() - 3].path);
    }

    // A server that names items without their data (as Xandikos does): many are read by
    // one listing of the collection, a few in small multigets. Those that arrived stay
    // when a multiget fails, the listing says it is not complete, and the next fetch asks
    // only for the rest.
    void itemsNamedWithoutDataComeInBatches()
    {
        m_collection.syncToken = "t1";
        const auto path = [](int i) { return "/cal/" + QByteArray::number(i) + ".ics"; };
        for (int i = 0; i < 250; ++i)
            m_collection.items[path(i)] = {"\"1\"", todo("old-" + QByteArray::number(i))};
        const auto store = grantedStore();
        QCOMPARE(fetchIncomplete(*store).reminders.size(), 250);
        QVERIFY(m_collection.multigets.isEmpty());

        for (int i = 0; i < 60; ++i)
            m_collection.items[path(i)] = {"\"2\"", todo("new-" + QByteArray::number(i))};
        // The paths come in the server's order, "/cal/9.ics" last: the last multiget fails.
        m_collection.failMultiget = [&](const QByteArrayList &hrefs) { return hrefs.contains(path(9)); };
        const ReminderFetch partial = fetchIncomplete(*store);
        QVERIFY(!partial.failure.isEmpty());
        QVERIFY(partial.stale);
        QCOMPARE(titles(partial.reminders).filter(QRegularExpression(u"^new"_s)).size(), 50);
        qsizetype largest = 0;
        for (const QByteArrayList &hrefs : std::as_const(m_collection.multigets))
            largest = qMax(largest, hrefs.size());
        QCOMPARE(largest, 25);

        m_collection.failMultiget = {};
        m_collection.multigets.clear();
        const ReminderFetch complete = fetchIncomplete(*store);
        QVERIFY(complete.failure.isEmpty());
        QCOMPARE(titles(complete.reminders).filter(QRegularExpression(u"^new"_s)).size(), 60);
        QCOMPARE(m_collection.multigets.size(), 1);
        QCOMPARE(m_collection.multigets.first().size(), 10);
    }

    // A server could grow its token without bound; past a sane length it is not sent back,
    // and the collection is listed anew instead.
    void anOverlongSyncTokenIsNotSentBack()
    {
        m_collection.syncToken = QByteArray(100'000, 't');
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        // A listing, then a sync that brings the token.
        QCOMPARE(titles(fetchIncomplete(*store).reminders), QStringList{u"a"_s});
        QCOMPARE(titles(fetchIncomplete(*store).reminders), QStringList{u"a"_s});
        const qsizetype before = m_server.requests().size();
        m_collection.items["/cal/b.ics"] = {"\"1\"", todo("b")};
        QCOMPARE(titles(fetchIncomplete(*store).reminders), (QStringList{u"a"_s, u"b"_s}));
        const FakeHttpServer::Request &sync = m_server.requests().at(before);
        QVERIFY(sync.body.contains("sync-collection"));
        QVERIFY2(sync.body.size() < 4096, QByteArray::number(sync.body.size()));
    }

    // A new item whose name the server says is taken (412) is saved only when the item
    // there is ours, from a save whose answer was lost; else once more under a UID of its
    // own, and when that name is taken too the save fails.
    void aNewItemWhoseNameIsTaken_data()
    {
        QTest::addColumn<bool>("oursThere");
        QTest::addColumn<int>("takenNames");
        QTest::addColumn<QStringList>("verbs");
        QTest::addColumn<bool>("saved");
        QTest::newRow("ours, saved before") << true << 1 << QStringList{u"PUT"_s, u"GET"_s} << true;
        QTest::newRow("another's") << false << 1 << QStringList{u"PUT"_s, u"GET"_s, u"PUT"_s} << true;
        QTest::newRow("another's, and the new name taken too")
            << false << 2 << QStringList{u"PUT"_s, u"GET"_s, u"PUT"_s, u"GET"_s} << false;
    }

    void aNewItemWhoseNameIsTaken()
    {
        QFETCH(bool, oursThere);
        QFETCH(int, takenNames);
        QFETCH(QStringList, verbs);
        QFETCH(bool, saved);
        const auto store = grantedStore();
        Reminder reminder = RemindersStore::createReminder(*defaultList(*store), u"牛乳"_s);
        const QByteArray path = "/cal/" + vdir::itemFileName(reminder.identifier).toUtf8();
        const QByteArray another = todo("another");
        m_collection.items[path] = {"\"1\"", oursThere ? ical::newTodoText(reminder, now.addSecs(-60)) : another};
        // The second name is taken by a PUT answered so.
        for (int taken = 1; taken < takenNames; ++taken)
            m_collection.putAnswers = {FakeHttpServer::answer(412), FakeHttpServer::answer(412)};
        const qsizetype before = m_server.requests().size();
        const WriteResult result = saveReporting(*store, reminder);
        QCOMPARE(verbsOf(m_server).mid(before), verbs);
        QCOMPARE(!result.failure, saved);
        QStringList listed = titles(fetchIncomplete(*store).reminders);
        listed.sort();
        QStringList expected{oursThere ? u"牛乳"_s : u"another"_s};
        if (!oursThere && saved)
            expected.append(u"牛乳"_s);
        expected.sort();
        QCOMPARE(listed, expected);
        if (!oursThere)
            QCOMPARE(m_collection.items[path].text, another);
    }

    // Whoever fetches (the to-do tab, the watch, the announcer with its window), every
    // listener hears of a change it finds, and of the server lost and found again.
    void everyFetchThatSeesAChangeTellsOfIt()
    {
        m_collection.items["/cal/a.ics"] = {"\"1\"", todo("a")};
        const auto store = grantedStore();
        fetchIncomplete(*store);
        QSignalSpy changed(store.get(), &RemindersStore::changed);
        fetchIncomplete(*store, DueWindow{now.addSecs(-3600), now});
        QCOMPARE(changed.size(), 0);

        m_collection.items["/cal/b.ics"] = {"\"1\"", todo("b")};
        fetchIncomplete(*store, DueWindow{now.addSecs(-3600), now});
        QCOMPARE(changed.size(), 1);
        fetchIncomplete(*store);
        QCOMPARE(changed.size(), 1);

        m_collection.reportAnswers = {FakeHttpServer::answer(503)};
        QVERIFY(fetchIncomplete(*store).stale);
        QCOMPARE(changed.size(), 2);
        QVERIFY(fetchIncomplete(*store).failure.isEmpty());
        QCOMPARE(changed.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCalDavFaultyServers)
#include "test_caldav_faulty_servers.moc"
