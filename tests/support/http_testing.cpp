/*
 * Makes one blocking HTTP request through a manager of its own, spinning the event loop until the
 * reply finishes, then copies status, ETag and body out.
 */
#include "tests/support/http_testing.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace zaz::testing {

HttpAnswer httpRequest(const QByteArray &verb, const QUrl &url, const QByteArray &body,
    const QList<std::pair<QByteArray, QByteArray>> &headers, const QString &user, const QString &password)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!user.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    HttpAnswer answer;
    // On timeout the answer keeps status 0, and the unfinished reply is left to the manager, its
    // parent, which goes when the function returns.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 60000))
        return answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.etag = reply->rawHeader("ETag");
    answer.body = reply->readAll();
    delete reply;
    return answer;
}

} // namespace zaz::testing
