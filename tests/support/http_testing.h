#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

namespace zaz::testing {

struct HttpAnswer {
    int status = 0; // 0 when no answer came
    QByteArray etag;
    QByteArray body;
};

// One HTTP request as another client of the server would make it, waited for (up to a
// minute: a large import takes a while); with `user` and `password` as Basic authentication when given.
HttpAnswer httpRequest(const QByteArray &verb, const QUrl &url, const QByteArray &body = {},
    const QList<std::pair<QByteArray, QByteArray>> &headers = {}, const QString &user = {},
    const QString &password = {});

} // namespace zaz::testing
