/*
 * Sends HTTP and WebDAV requests to one origin, one Transfer per request. send checks the address
 * and origin, then start issues the request. readyRead feeds take, which appends to the body
 * within the size limit. finished runs finish, which follows an allowed redirect by calling start
 * again on the same Transfer, or hands the answer to `done`. fail ends the transfer from any of
 * these and from the time-out. The `finished` flag makes `done` run at most once.
 */
#include "reminders/caldav/web_dav_client.h"

#include "reminders/caldav/url_policy.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace zaz::caldav {

namespace {

bool isRedirect(int status)
{
    // 304 and other 3xx codes are not followed; they come back as answers.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

CalDavFailure tooLarge()
{
    return {CalDavFailureKind::Malformed, QStringLiteral("サーバーの応答が大きすぎます")};
}

CalDavFailure otherServer(const QUrl &url)
{
    return {CalDavFailureKind::OtherServer,
        QStringLiteral("サーバーが別のサーバー『%1』に移るよう求めています。設定で接続し直すまで、そこには接続しません")
            .arg(url.host()),
        url};
}

} // namespace

// Shared by the reply's signal handlers and the time-out, and kept alive by them until the
// exchange ends.
struct WebDavClient::Transfer {
    WebDavRequest request;
    Done done;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<Timer> timer;
    QByteArray body;
    // Every URL requested so far, the first included, used to bound redirects and catch loops.
    QSet<QUrl> visited;
    // Set by the first of finish or fail to complete; later calls then do nothing.
    bool finished = false;
};

// 2xx gives none; 401 and 403 give Unauthorized; 500 and above give Unreachable. Everything else
// gives NotCalDav, 404 and any 1xx or 3xx among them.
std::optional<CalDavFailure> failureForStatus(int status)
{
    if (status >= 200 && status < 300)
        return std::nullopt;
    if (status == 401 || status == 403) {
        return CalDavFailure{CalDavFailureKind::Unauthorized,
            QStringLiteral("サーバーがユーザー名かパスワードを受け付けませんでした（%1）").arg(status)};
    }
    if (status >= 500)
        return CalDavFailure{
            CalDavFailureKind::Unreachable, QStringLiteral("サーバーでエラーが起きました（%1）").arg(status)};
    return CalDavFailure{
        CalDavFailureKind::NotCalDav, QStringLiteral("CalDAV サーバーの応答ではありません（%1）").arg(status)};
}

WebDavClient::WebDavClient(const QUrl &origin, QString userName, QString password, TimeSource &time, QObject *parent)
    : QObject(parent),
      m_origin(origin),
      m_authorization("Basic " + (userName + u':' + password).toUtf8().toBase64()),
      m_time(time)
{
    // Redirects are checked hop by hop here; no cookies, no cache, no proxy guesswork.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Replies are deleted by finish and fail, after their last use.
    m_network.setAutoDeleteReplies(false);
}

WebDavClient::~WebDavClient()
{
    // Every transfer's callbacks are owned by its reply and timer: aborting them here drops
    // the callbacks without calling them.
    const QList<QNetworkReply *> replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        // Disconnected first, so the abort's finished signal does not reach finish with a
        // half-destroyed client.
        reply->disconnect(this);
        reply->abort();
    }
}

void WebDavClient::send(WebDavRequest request, Done done)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    transfer->timer = m_time.oneShotTimer();
    // One time-out for the whole exchange, redirects included.
    transfer->timer->start(m_timeout, [this, weak = std::weak_ptr(transfer)] {
        if (const std::shared_ptr<Transfer> transfer = weak.lock())
            fail(transfer, {CalDavFailureKind::Timeout, QStringLiteral("サーバーが時間内に応答しませんでした")});
    });
    // Failing later keeps the promise that `done` is never called from inside send.
    if (!isAllowedServerUrl(transfer->request.url)) {
        failLater(std::move(transfer),
            {CalDavFailureKind::UnusableAddress,
                QStringLiteral("暗号化されていない接続は、この端末のサーバーにしか使えません")});
        return;
    }
    if (!isSameOrigin(transfer->request.url, m_origin)) {
        const QUrl url = transfer->request.url;
        failLater(std::move(transfer), otherServer(url));
        return;
    }
    start(std::move(transfer));
}

void WebDavClient::failLater(std::shared_ptr<Transfer> transfer, CalDavFailure failure)
{
    QMetaObject::invokeMethod(
        this, [this, transfer = std::move(transfer), failure = std::move(failure)] { fail(transfer, failure); },
        Qt::QueuedConnection);
}

void WebDavClient::start(std::shared_ptr<Transfer> transfer)
{
    // Counted on every start, so each redirect hop adds one.
    ++m_sent;
    transfer->visited.insert(transfer->request.url);
    // A redirect's body is discarded before the next hop is requested.
    transfer->body.clear();
    QNetworkRequest request(transfer->request.url);
    // Only requests to the account's origin get this far; the check stays beside the secret.
    if (isSameOrigin(transfer->request.url, m_origin))
        request.setRawHeader("Authorization", m_authorization);
    for (const auto &[name, value] : std::as_const(transfer->request.headers))
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network.sendCustomRequest(request, transfer->request.verb, transfer->request.body);
    transfer->reply = reply;
    // The reply holds its transfer alive until it is finished or aborted.
    connect(reply, &QNetworkReply::readyRead, this, [this, transfer] { take(transfer); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, transfer] {
        QNetworkReply *reply = transfer->reply;
        if (!reply)
            return;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // An announced length over the limit fails at once, before any of the body is read.
        if (length > m_bodyLimit) {
            // Not aborted while Qt announces the headers, which it does not expect.
            failLater(transfer, tooLarge());
            return;
        }
        // One allocation for an announced body instead of one per doubling.
        if (length > 0)
            transfer->body.reserve(length);
    });
    connect(reply, &QNetworkReply::finished, this, [this, transfer] { finish(transfer); });
}

bool WebDavClient::take(const std::shared_ptr<Transfer> &transfer)
{
    QNetworkReply *reply = transfer->reply;
    if (!reply)
        return false;
    // Zero bytes available is no error: the transfer goes on.
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return true;
    // For example, with a 64 MiB limit, 60 MiB already held and 5 MiB available, the transfer
    // fails before it reads anything.
    if (transfer->body.size() + available > m_bodyLimit) {
        fail(transfer, tooLarge());
        return false;
    }
    // Read straight into the body: no intermediate copy of what may be megabytes.
    const qsizetype had = transfer->body.size();
    // The body grows by what is announced, then shrinks to what was actually read; a read of -1
    // leaves it as it was.
    transfer->body.resize(had + available);
    const qint64 read = reply->read(transfer->body.data() + had, available);
    transfer->body.truncate(had + std::max<qint64>(read, 0));
    return true;
}

void WebDavClient::finish(const std::shared_ptr<Transfer> &transfer)
{
    QNetworkReply *reply = transfer->reply;
    // After fail the reply is null, and after success `finished` is set, so a late finished signal
    // does nothing.
    if (transfer->finished || !reply)
        return;
    // Drains the last bytes. It returns false when the limit failed the transfer, and then nothing
    // more is done.
    if (!take(transfer))
        return;
    // Deleted later, so the reply is still usable for the rest of this call.
    reply->deleteLater();
    transfer->reply = nullptr;
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_bodyLimit) {
        fail(transfer, tooLarge());
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's (a body cut short among them), not the server's word.
    const bool connectionFailed = reply->error() > QNetworkReply::NoError && reply->error() < 100;
    if (!statusAttribute.isValid() || connectionFailed) {
        fail(
            transfer, {CalDavFailureKind::Unreachable, u"サーバーに接続できません（%1）"_qs.arg(reply->errorString())});
        return;
    }
    const int status = statusAttribute.toInt();
    if (isRedirect(status)) {
        // A relative Location is resolved against the URL just requested.
        const QUrl target = transfer->request.url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        // visited holds the first URL plus every hop. Five redirects are followed; at the sixth,
        // visited has 6 entries, which is more than 5, and the transfer fails. A target already
        // requested is a loop.
        if (transfer->visited.size() > mostRedirects || transfer->visited.contains(target)) {
            fail(transfer,
                {CalDavFailureKind::RefusedRedirect, QStringLiteral("サーバーの転送が多すぎるか、循環しています")});
            return;
        }
        if (!target.isValid() || !isAllowedRedirect(transfer->request.url, target)) {
            fail(transfer,
                {CalDavFailureKind::RefusedRedirect, QStringLiteral("暗号化されていない転送先には接続しません")});
            return;
        }
        if (!isSameOrigin(target, m_origin)) {
            fail(transfer, otherServer(target));
            return;
        }
        // The same transfer is sent again. The timer keeps running, so the one time-out covers
        // every hop.
        transfer->request.url = target;
        start(transfer);
        return;
    }
    // Any status that is not a redirect is handed over as it came, error codes included, with no
    // failure set.
    transfer->finished = true;
    transfer->timer->cancel();
    WebDavResponse response;
    response.status = status;
    response.url = transfer->request.url;
    response.etag = reply->rawHeader("ETag");
    response.body = std::move(transfer->body);
    transfer->done(std::move(response));
}

void WebDavClient::fail(const std::shared_ptr<Transfer> &transfer, CalDavFailure failure)
{
    // A transfer already completed by finish, or by an earlier fail, ignores later failures.
    if (transfer->finished)
        return;
    transfer->finished = true;
    transfer->timer->cancel();
    if (QNetworkReply *reply = transfer->reply) {
        transfer->reply = nullptr;
        // Disconnected before the abort, so its finished signal cannot reach finish.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The callback may destroy the client; nothing of it is touched afterwards.
    Done done = std::move(transfer->done);
    WebDavResponse response;
    response.failure = std::move(failure);
    done(std::move(response));
}

} // namespace zaz::caldav
