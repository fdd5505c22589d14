#include "tests/support/streaming_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zaz {

namespace {

// The filler that both factory answers send; its size sets the chunk length and the Content-Length
// arithmetic.
const QByteArray megabyte(1 << 20, 'x');

} // namespace

StreamingHttpServer::StreamingHttpServer(
    QByteArray head, QByteArray chunk, std::optional<qint64> repeat, QByteArray tail)
    : m_head(std::move(head)), m_chunk(std::move(chunk)), m_repeat(repeat), m_tail(std::move(tail))
{
    // The constructor binds a loopback socket to a free port and starts serve() on a thread of its
    // own; serve() takes one connection at a time, reads the request's head, streams head,
    // repeated chunk and tail through sendAll(), then closes it. The destructor sets m_stopping
    // and shuts both sockets so any blocked call returns, then joins the thread; m_connectionMutex
    // guards the open connection that both threads touch.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one, which getsockname then reports.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // On any failure the server is left not listening and without a thread, which listening()
        // reports.
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

StreamingHttpServer::~StreamingHttpServer()
{
    m_stopping = true;
    // Wakes the thread from accept() or from a send() the client no longer reads.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    {
        const std::lock_guard lock(m_connectionMutex);
        if (m_connection >= 0)
            ::shutdown(m_connection, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::unique_ptr<StreamingHttpServer> StreamingHttpServer::chunked(std::optional<qint64> megabytes)
{
    return std::make_unique<StreamingHttpServer>(
        "HTTP/1.1 207 Multi-Status\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
        "100000\r\n" + megabyte + "\r\n", megabytes, "0\r\n\r\n");
}

std::unique_ptr<StreamingHttpServer> StreamingHttpServer::withLength(qint64 megabytes)
{
    // Three megabytes, for example, announce a Content-Length of 3145728 and send no tail.
    return std::make_unique<StreamingHttpServer>("HTTP/1.1 207 Multi-Status\r\nContent-Length: " +
            QByteArray::number(megabytes * megabyte.size()) + "\r\nConnection: close\r\n\r\n",
        megabyte, megabytes);
}

QUrl StreamingHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

bool StreamingHttpServer::sendAll(int socket, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // A stop during a send leaves bytes unsent, so the call returns false.
    while (left > 0 && !m_stopping) {
        const ssize_t sent = ::send(socket, data, size_t(left), MSG_NOSIGNAL);
        // Zero or an error, such as the client hanging up, counts as a closed connection;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
        if (sent <= 0)
            return false;
        data += sent;
        left -= sent;
        m_sent += sent;
    }
    return left == 0;
}

void StreamingHttpServer::serve()
{
    while (!m_stopping) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // accept fails once the destructor shuts the listener, which ends the thread.
        if (socket < 0)
            return;
        {
            const std::lock_guard lock(m_connectionMutex);
            m_connection = socket;
        }
        // The request's head is enough: what follows it is never looked at.
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        bool open = sendAll(socket, m_head);
        // With no repeat count the loop ends only when a send fails.
        for (qint64 i = 0; open && (!m_repeat || i < *m_repeat); ++i)
            open = sendAll(socket, m_chunk);
        if (open)
            sendAll(socket, m_tail);
        const std::lock_guard lock(m_connectionMutex);
        m_connection = -1;
        ::close(socket);
    }
}

} // namespace zaz
