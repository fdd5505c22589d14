#include "reminders/caldav/caldav_account.h"

#include "reminders/caldav/url_policy.h"

namespace zaz {

QUrl CalDavAccount::normalisedAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const bool schemeGiven = text.contains(QStringLiteral("://"));
    QUrl url = QUrl::fromUserInput(schemeGiven ? text : QStringLiteral("https://") + text);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.fragment().isNull())
        return {};
    // A server on this computer (Radicale and the like) mostly speaks plain http, and needs
    // no TLS to keep the password off the network.
    if (!schemeGiven && caldav::isLoopbackHost(url.host()))
        url.setScheme(QStringLiteral("http"));
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    if (!caldav::isAllowedServerUrl(url))
        return {};
    return url;
}

} // namespace zaz
