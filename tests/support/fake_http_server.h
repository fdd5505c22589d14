#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace zaz {

// A small HTTP server of the test's own on a loopback address, for answers no real server gives:
// each request goes to the handler, whose bytes are sent as they are and the connection
// closed. A handler that gives no bytes leaves the request unanswered (a slow server).
class FakeHttpServer : public QObject {
public:
    struct Request {
        QByteArray verb;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    using Handler = std::function<QByteArray(const Request &request)>;

    // Listens on `address`: 127.0.0.1, or another loopback address for a second origin.
    explicit FakeHttpServer(Handler handler, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));

    // "http://ADDRESS:PORT" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/")) const;
    // The requests answered or left unanswered so far, in order.
    const QList<Request> &requests() const { return m_requests; }

    // Sends `bytes` on every connection whose request was left unanswered, and keeps it
    // open: an answer that trickles in.
    void sendToWaiting(const QByteArray &bytes);

    // A whole answer with `status`, the body and the headers given, and its length.
    static QByteArray answer(int status, const QByteArray &body = {}, const QByteArray &headers = {});

private:
    void readFrom(QTcpSocket *socket);

    Handler m_handler;
    QTcpServer m_server;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_waiting;
};

} // namespace zaz
