/*
 * Decides which addresses the CalDAV code may contact. HTTPS is accepted for any host, and plain
 * HTTP only for a loopback host. A redirect must lead to an allowed address and may never leave
 * HTTPS.
 */
#include "platform/reminders/caldav/url_policy.h"

#include <QHostAddress>

namespace zaz::caldav {

namespace {

bool isLoopbackHost(const QString &host)
{
    // "localhost" is matched by name in any case. Any other host must parse as an IP address: a
    // name that does not gives a null address and is refused.
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedServerUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    return scheme == QStringLiteral("http") && isLoopbackHost(url.host());
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (!isAllowedServerUrl(to))
        return false;
    return !(from.scheme().toLower() == QStringLiteral("https") && to.scheme().toLower() != QStringLiteral("https"));
}

} // namespace zaz::caldav
