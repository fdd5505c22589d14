/*
 * Runs a CalDAV server as a child process on a loopback port and makes calendars on it over HTTP.
 * start() picks a port once, launches the subclass's command against the storage folder, then
 * polls until the process runs and accepts TCP connections. stop() asks the process to end and
 * kills it only if that fails. makeCalendar() first sends MKCOL for the home collection, then
 * MKCALENDAR for a child URL, both with the class's credentials.
 */
#include "tests/support/caldav_test_server.h"

#include "tests/support/http_testing.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace zaz {

const QString CalDavTestServer::userName = QStringLiteral("ruvove");
const QString CalDavTestServer::password = QStringLiteral("secret-42");

namespace {

quint16 freePort()
{
    // Binding port 0 lets the system choose an unused port; the probe closes when it goes out of
    // scope, leaving the port for the server to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

CalDavTestServer::~CalDavTestServer()
{
    stop();
}

bool CalDavTestServer::start()
{
    stop();
    // Chosen only on the first start, so a restart serves on the same address and URLs made
    // earlier stay valid.
    if (m_port == 0)
        m_port = freePort();
    const QStringList program = command(m_port, storage());
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The first element is the program and the rest are its arguments; command() must give at
    // least one element.
    m_process->start(program.first(), program.mid(1));
    if (!m_process->waitForStarted(5000))
        return false;
    // Polls for up to 30 seconds. Checking the state first means a process that exited early is
    // never taken for a ready one, and each connection attempt waits at most 200 ms.
    return QTest::qWaitFor([&] { return m_process->state() == QProcess::Running && answers(m_port); }, 30000);
}

void CalDavTestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Kills only after the process ignores the request to end for 5 seconds.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QUrl CalDavTestServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl CalDavTestServer::makeCalendar(const QString &name, const QString &displayName, const QByteArray &component)
{
    // The result is ignored, so a home that already exists does not stop the calendar being made.
    testing::httpRequest("MKCOL", home(), {}, {}, userName, password);
    const QUrl url = home().resolved(QUrl(name + u'/'));
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
                            "<d:displayname>" +
        (displayName.isEmpty() ? name : displayName).toHtmlEscaped().toUtf8() +
        "</d:displayname><c:supported-calendar-component-set><c:comp name=\"" + component +
        "\"/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    const testing::HttpAnswer answer =
        testing::httpRequest("MKCALENDAR", url, body, {{"Content-Type", "application/xml"}}, userName, password);
    // Only 201 Created counts as success; any other status gives an invalid URL.
    return answer.status == 201 ? url : QUrl();
}

} // namespace zaz
