#include "tests/support/radicale_server.h"

#include "tests/support/files.h"
#include "tests/support/http_testing.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace zaz {

const QString RadicaleServer::userName = QStringLiteral("ruvove");
const QString RadicaleServer::password = QStringLiteral("secret-42");

namespace {

quint16 freePort()
{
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

RadicaleServer::RadicaleServer()
{
    writeAll(m_folder.filePath(QStringLiteral("users")), (userName + u':' + password + u'\n').toUtf8());
}

RadicaleServer::~RadicaleServer()
{
    stop();
}

bool RadicaleServer::start()
{
    stop();
    if (m_port == 0)
        m_port = freePort();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Debian's interpreter, which has Radicale's modules; the empty --config ignores the
    // system's configuration, which lets anybody in.
    m_process->start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"), QString(),
            QStringLiteral("--server-hosts"), QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("--auth-type"),
            QStringLiteral("htpasswd"), QStringLiteral("--auth-htpasswd-filename"),
            m_folder.filePath(QStringLiteral("users")), QStringLiteral("--auth-htpasswd-encryption"),
            QStringLiteral("plain"), QStringLiteral("--storage-filesystem-folder"),
            m_folder.filePath(QStringLiteral("collections")), QStringLiteral("--logging-level"),
            QStringLiteral("error")});
    if (!m_process->waitForStarted(5000))
        return false;
    return QTest::qWaitFor([&] { return m_process->state() == QProcess::Running && answers(m_port); }, 10000);
}

void RadicaleServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QUrl RadicaleServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl RadicaleServer::home() const
{
    return address().resolved(QUrl(userName + u'/'));
}

QUrl RadicaleServer::makeCalendar(const QString &name, const QString &displayName, const QByteArray &component)
{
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
    return answer.status == 201 ? url : QUrl();
}

} // namespace zaz
