#include "reminders/caldav/web_dav_client.h"

#include "reminders/caldav/url_policy.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace zaz::caldav {

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

struct WebDavClient::Transfer {
    WebDavRequest request;
    Done done;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<Timer> timer;
    QByteArray body;
    QSet<QUrl> visited;
    bool finished = false;
};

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

WebDavClient::WebDavClient(QString userName, QString password, TimeSource &time, QObject *parent)
    : QObject(parent), m_authorization("Basic " + (userName + u':' + password).toUtf8().toBase64()), m_time(time)
{
    // Redirects are checked hop by hop here; no cookies, no cache, no proxy guesswork.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network.setAutoDeleteReplies(false);
}

WebDavClient::~WebDavClient()
{
    // Every transfer's callbacks are owned by its reply and timer: aborting them here drops
    // the callbacks without calling them.
    const QList<QNetworkReply *> replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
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
            fail(transfer, CalDavFailureKind::Timeout, QStringLiteral("サーバーが時間内に応答しませんでした"));
    });
    if (!isAllowedServerUrl(transfer->request.url)) {
        // Answered later all the same, as every request is.
        QMetaObject::invokeMethod(
            this,
            [this, transfer] {
                fail(transfer, CalDavFailureKind::UnusableAddress,
                    QStringLiteral("暗号化されていない接続は、この端末のサーバーにしか使えません"));
            },
            Qt::QueuedConnection);
        return;
    }
    start(std::move(transfer));
}

void WebDavClient::start(std::shared_ptr<Transfer> transfer)
{
    ++m_sent;
    transfer->visited.insert(transfer->request.url);
    transfer->body.clear();
    QNetworkRequest request(transfer->request.url);
    request.setRawHeader("Authorization", m_authorization);
    for (const auto &[name, value] : std::as_const(transfer->request.headers))
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network.sendCustomRequest(request, transfer->request.verb, transfer->request.body);
    transfer->reply = reply;
    // The reply holds its transfer alive until it is finished or aborted.
    connect(reply, &QNetworkReply::readyRead, this, [this, transfer] {
        QNetworkReply *reply = transfer->reply;
        if (!reply)
            return;
        if (transfer->body.size() + reply->bytesAvailable() > m_bodyLimit) {
            fail(transfer, CalDavFailureKind::Malformed, QStringLiteral("サーバーの応答が大きすぎます"));
            return;
        }
        transfer->body += reply->readAll();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, transfer] {
        QNetworkReply *reply = transfer->reply;
        if (!reply || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() <= m_bodyLimit)
            return;
        // Not aborted while Qt announces the headers, which it does not expect.
        QMetaObject::invokeMethod(
            this,
            [this, transfer] {
                fail(transfer, CalDavFailureKind::Malformed, QStringLiteral("サーバーの応答が大きすぎます"));
            },
            Qt::QueuedConnection);
    });
    connect(reply, &QNetworkReply::finished, this, [this, transfer] { finish(transfer); });
}

void WebDavClient::finish(const std::shared_ptr<Transfer> &transfer)
{
    QNetworkReply *reply = transfer->reply;
    if (transfer->finished || !reply)
        return;
    reply->deleteLater();
    transfer->reply = nullptr;
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_bodyLimit) {
        fail(transfer, CalDavFailureKind::Malformed, QStringLiteral("サーバーの応答が大きすぎます"));
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's (a body cut short among them), not the server's word.
    const bool connectionFailed = reply->error() > QNetworkReply::NoError && reply->error() < 100;
    if (!statusAttribute.isValid() || connectionFailed) {
        fail(transfer, CalDavFailureKind::Unreachable, u"サーバーに接続できません（%1）"_qs.arg(reply->errorString()));
        return;
    }
    const int status = statusAttribute.toInt();
    if (isRedirect(status)) {
        const QUrl target = transfer->request.url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        if (transfer->visited.size() > mostRedirects || transfer->visited.contains(target)) {
            fail(transfer, CalDavFailureKind::RefusedRedirect,
                QStringLiteral("サーバーの転送が多すぎるか、循環しています"));
            return;
        }
        if (!target.isValid() || !isAllowedRedirect(transfer->request.url, target)) {
            fail(transfer, CalDavFailureKind::RefusedRedirect,
                QStringLiteral("暗号化されていない転送先には接続しません"));
            return;
        }
        transfer->request.url = target;
        start(transfer);
        return;
    }
    if (transfer->body.size() + reply->bytesAvailable() > m_bodyLimit) {
        fail(transfer, CalDavFailureKind::Malformed, QStringLiteral("サーバーの応答が大きすぎます"));
        return;
    }
    transfer->body += reply->readAll();
    transfer->finished = true;
    transfer->timer->cancel();
    WebDavResponse response;
    response.status = status;
    response.url = transfer->request.url;
    response.etag = reply->rawHeader("ETag");
    response.body = std::move(transfer->body);
    transfer->done(std::move(response));
}

void WebDavClient::fail(const std::shared_ptr<Transfer> &transfer, CalDavFailureKind kind, QString reason)
{
    if (transfer->finished)
        return;
    transfer->finished = true;
    transfer->timer->cancel();
    if (QNetworkReply *reply = transfer->reply) {
        transfer->reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The callback may destroy the client; nothing of it is touched afterwards.
    Done done = std::move(transfer->done);
    WebDavResponse response;
    response.failure = CalDavFailure{kind, std::move(reason)};
    done(std::move(response));
}

} // namespace zaz::caldav
