#include "tests/support/xandikos_server.h"

namespace zaz {

QUrl XandikosServer::home() const
{
    return address().resolved(QUrl(QStringLiteral("user/calendars/")));
}

QStringList XandikosServer::command(quint16 port, const QString &storage) const
{
    // --autocreate makes the principal and its calendar home at /user/.
    return {QStringLiteral("/usr/bin/xandikos"), QStringLiteral("--directory"), storage,
        QStringLiteral("--listen-address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
        QString::number(port), QStringLiteral("--autocreate")};
}

} // namespace zaz
