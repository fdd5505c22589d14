/*
 * Serves each loopback connection by buffering its bytes until a whole request has arrived, then
 * parsing it, recording it and passing it to the handler. The handler's bytes are written and the
 * connection closed; empty bytes park the socket in the waiting list, where sendToWaiting() can
 * write to it later. Sockets delete themselves on disconnect, and the QPointer list lets
 * sendToWaiting() skip the deleted ones.
 */
#include "tests/support/fake_http_server.h"

#include <QTcpSocket>

namespace zaz {

FakeHttpServer::FakeHttpServer(Handler handler, const QHostAddress &address) : m_handler(std::move(handler))
{
    // Port 0 lets the system choose; url() reads the chosen port back.
    m_server.listen(address, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
}

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(
        QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()).arg(path));
}

QByteArray FakeHttpServer::answer(int status, const QByteArray &body, const QByteArray &headers)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

void FakeHttpServer::sendToWaiting(const QByteArray &bytes)
{
    for (QTcpSocket *socket : std::as_const(m_waiting)) {
        if (socket)
            socket->write(bytes);
    }
}

void FakeHttpServer::readFrom(QTcpSocket *socket)
{
    // Waits for the whole request: head, then as much body as it announces.
    QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
    // Bytes that arrive over several readyRead signals are kept in a dynamic property on the
    // socket itself.
    socket->setProperty("buffered", buffered);
    const qsizetype headEnd = buffered.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffered.first(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.verb = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].first(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or malformed Content-Length reads as 0, giving a request with no body.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // With the head ending at offset 100 and a Content-Length of 10, the request is complete once
    // 114 bytes are buffered.
    if (buffered.size() - headEnd - 4 < length)
        return;
    request.body = buffered.mid(headEnd + 4, length);
    // Emptied so a later request on the same connection starts from nothing.
    socket->setProperty("buffered", QByteArray());
    m_requests.append(request);
    const QByteArray reply = m_handler(request);
    // An empty reply leaves the socket open and unanswered.
    if (reply.isEmpty()) {
        m_waiting.append(socket);
        return;
    }
    socket->write(reply);
    socket->disconnectFromHost();
}

} // namespace zaz
