/*
 * Builds the XML bodies of the discovery, sync and item requests as fixed byte strings. Only a
 * sync token and hrefs come from outside; they pass through escaped, so that a token holding < or
 * & stays text inside its element.
 */
#include "reminders/caldav/dav_requests.h"

namespace zaz::caldav::dav_body {

namespace {

QByteArray escaped(const QString &text)
{
    // toHtmlEscaped replaces <, >, & and " with entities before the text is encoded as UTF-8.
    return text.toHtmlEscaped().toUtf8();
}

// Shared by the three REPORTs, so that each answer carries the ETag and data that CollectionCache
// reads.
constexpr char itemProperties[] = "<d:prop><d:getetag/><c:calendar-data/></d:prop>";

} // namespace

QByteArray discoveryPropfind()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
           "xmlns:a=\"http://apple.com/ns/ical/\"><d:prop>"
           "<d:resourcetype/><d:displayname/><a:calendar-color/><c:supported-calendar-component-set/>"
           "<d:current-user-principal/><c:calendar-home-set/>"
           "</d:prop></d:propfind>";
}

QByteArray syncTokenPropfind()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:sync-token/></d:prop></d:propfind>";
}

QByteArray todoQuery()
{
    // Every VTODO: servers disagree on filters for open items, so completion is judged here.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">") +
        itemProperties +
        "<c:filter><c:comp-filter name=\"VCALENDAR\"><c:comp-filter name=\"VTODO\"/></c:comp-filter></c:filter>"
        "</c:calendar-query>";
}

QByteArray syncCollection(const QString &token)
{
    // An empty token asks for everything, as a sync from no token; sync-level 1 keeps the answer
    // to the collection's direct members.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<d:sync-collection xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:sync-token>") +
        escaped(token) + "</d:sync-token><d:sync-level>1</d:sync-level>" + itemProperties + "</d:sync-collection>";
}

QByteArray multiget(const QStringList &hrefs)
{
    QByteArray body("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">");
    body += itemProperties;
    // One d:href per path in the given order: two paths give two elements, and an empty list gives
    // none.
    for (const QString &href : hrefs)
        body += "<d:href>" + escaped(href) + "</d:href>";
    return body + "</c:calendar-multiget>";
}

} // namespace zaz::caldav::dav_body
