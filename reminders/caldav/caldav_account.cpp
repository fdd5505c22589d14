#include "reminders/caldav/caldav_account.h"

#include "reminders/caldav/url_policy.h"

namespace zaz {

QUrl CalDavAccount::normalisedAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url = QUrl::fromUserInput(text.contains(QStringLiteral("://")) ? text : QStringLiteral("https://") + text);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.fragment().isNull())
        return {};
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    if (!caldav::isAllowedServerUrl(url))
        return {};
    return url;
}

} // namespace zaz
