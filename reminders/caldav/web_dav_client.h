#pragma once

#include "base/time_source.h"
#include "reminders/caldav/caldav_failure.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace zaz::caldav {

struct WebDavRequest {
    QByteArray verb; // GET, PUT, DELETE, PROPFIND, REPORT
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct WebDavResponse {
    // Set when no complete HTTP answer arrived (or a redirect was refused); the rest is
    // then empty.
    std::optional<CalDavFailure> failure;
    int status = 0;
    // Where the answer came from, after redirects.
    QUrl url;
    QByteArray etag;
    QByteArray body;
};

// HTTP and WebDAV requests to one account's server on Qt Network, asynchronous on the
// client's thread. Requests and redirects stay within the account's origin (scheme, host,
// port): the credentials go nowhere else, and another origin's answers are never taken for
// the account's. Each request is bounded: a time-out, a body size limit (the answer is
// aborted while it arrives), and a few redirects, each checked (https only, or plain http
// to a loopback address; never down from https). TLS certificates are verified as Qt does
// by default.
class WebDavClient : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(WebDavResponse response)>;

    static constexpr qsizetype defaultBodyLimit = 64 * 1024 * 1024;
    static constexpr int mostRedirects = 5;

    // `time` must outlive the client. The credentials go with every request to `origin`'s
    // scheme, host and port, as Basic authentication (only ever over TLS or to this
    // computer); a request or redirect to any other origin fails as OtherServer, unsent.
    WebDavClient(const QUrl &origin, QString userName, QString password, TimeSource &time, QObject *parent = nullptr);
    ~WebDavClient() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setBodyLimit(qsizetype bytes) { m_bodyLimit = bytes; }

    // Sends `request`; `done` is called once, later, on this thread, unless the client is
    // destroyed first (every request under way is then aborted).
    void send(WebDavRequest request, Done done);
    // How many HTTP requests went out, each redirect hop counted.
    quint64 requestsSent() const { return m_sent; }

private:
    struct Transfer;
    void start(std::shared_ptr<Transfer> transfer);
    // Moves what the reply holds into the body, or fails the transfer (and returns false)
    // when that would pass the body limit.
    bool take(const std::shared_ptr<Transfer> &transfer);
    void finish(const std::shared_ptr<Transfer> &transfer);
    void fail(const std::shared_ptr<Transfer> &transfer, CalDavFailure failure);
    // Fails `transfer` later, as every answer comes.
    void failLater(std::shared_ptr<Transfer> transfer, CalDavFailure failure);

    QUrl m_origin;
    QByteArray m_authorization;
    TimeSource &m_time;
    std::chrono::milliseconds m_timeout{15'000};
    qsizetype m_bodyLimit = defaultBodyLimit;
    quint64 m_sent = 0;
    QNetworkAccessManager m_network;
};

// A failure for an HTTP status that is not success: 401/403 Unauthorized, 5xx Unreachable,
// others NotCalDav; none for 2xx.
std::optional<CalDavFailure> failureForStatus(int status);

} // namespace zaz::caldav
