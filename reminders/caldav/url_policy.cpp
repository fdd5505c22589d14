#include "reminders/caldav/url_policy.h"

#include <QList>
#include <QStringView>

namespace zaz::caldav {

namespace {

// 127.0.0.0/8 in the dotted form QUrl gives every IPv4 address it recognises ("127.1" and
// "0x7f.0.0.1" come out as "127.0.0.1"); anything else, "127.0.0.999" say, is a name.
bool isIpv4Loopback(QStringView host)
{
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QStringView part : parts) {
        bool number = false;
        const uint value = part.toUInt(&number);
        if (!number || value > 255 || part.size() > 3 || !part.front().isDigit())
            return false;
    }
    return parts.front() == u"127";
}

// QUrl writes IPv6 addresses in their canonical form: "::1", with a loopback IPv4 address
// mapped into IPv6 as "::ffff:127.0.0.1"; a zone, if any, follows a "%".
bool isIpv6Loopback(QStringView host)
{
    const QStringView address = host.left(host.indexOf(u'%'));
    const QStringView mapped = u"::ffff:";
    return address == u"::1" || (address.startsWith(mapped) && isIpv4Loopback(address.mid(mapped.size())));
}

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QStringLiteral("https") ? 443 : scheme == QStringLiteral("http") ? 80 : -1);
}

} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return host.contains(u':') ? isIpv6Loopback(host) : isIpv4Loopback(host);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
        a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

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
