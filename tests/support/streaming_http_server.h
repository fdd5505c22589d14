#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zaz {

// An HTTP server on 127.0.0.1 with a thread of its own, for answers that arrive faster than
// the client's thread reads them: every request is answered with `head`, then `chunk` sent
// `repeat` times (until the client hangs up when no count is given), then `tail`, and the
// connection closed. The chunk is one buffer sent again and again, so the server's memory
// stays the same however long the answer.
class StreamingHttpServer {
public:
    StreamingHttpServer(QByteArray head, QByteArray chunk, std::optional<qint64> repeat = {}, QByteArray tail = {});
    ~StreamingHttpServer();
    StreamingHttpServer(const StreamingHttpServer &) = delete;
    StreamingHttpServer &operator=(const StreamingHttpServer &) = delete;

    // An answer of `megabytes` (endless when none) in chunks of a megabyte, with
    // Transfer-Encoding: chunked.
    static std::unique_ptr<StreamingHttpServer> chunked(std::optional<qint64> megabytes);
    // An answer of `megabytes` announced by its Content-Length.
    static std::unique_ptr<StreamingHttpServer> withLength(qint64 megabytes);

    bool listening() const { return m_listener >= 0; }
    // "http://127.0.0.1:PORT" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/")) const;
    // How many bytes of answers went out so far.
    qint64 bytesSent() const { return m_sent; }

private:
    void serve();
    bool sendAll(int socket, const QByteArray &bytes);

    QByteArray m_head;
    QByteArray m_chunk;
    std::optional<qint64> m_repeat;
    QByteArray m_tail;
    int m_listener = -1;
    quint16 m_port = 0;
    std::mutex m_connectionMutex;
    int m_connection = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

} // namespace zaz
