/*
 * Parses WebDAV multistatus answers with a QXmlStreamReader wrapped in BoundedReader, which caps
 * nesting and element count and refuses any DTD. readMultistatus requires multistatus at the root,
 * hands each response to a callback as soon as it has been read, and keeps the top-level
 * sync-token. readResponse gathers the href, status and propstats of one response, and
 * readPropstat keeps properties only under a 2xx status. Any broken limit, XML error or false from
 * the callback makes the whole answer give none. The second overload collects every resource into
 * one Multistatus.
 */
#include "reminders/caldav/multistatus.h"

#include <QXmlStreamReader>

namespace zaz::caldav {

namespace {

constexpr QStringView dav = u"DAV:";
constexpr QStringView caldavNs = u"urn:ietf:params:xml:ns:caldav";
constexpr QStringView appleNs = u"http://apple.com/ns/ical/";

// Walks the XML with bounds on depth and count; every read goes through it.
class BoundedReader {
public:
    // Shares the bytes of `xml`, however large, rather than copying them.
    explicit BoundedReader(const QByteArray &xml) : m_xml(xml) { }

    // The next start element within the current one; false at its end.
    bool nextChild()
    {
        while (!m_failed && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Once m_failed is set, every later call returns false, so the callers' loops end
                // and unreadable reports the failure.
                if (++m_depth > MultistatusLimits::deepestNesting || ++m_elements > MultistatusLimits::mostElements)
                    m_failed = true;
                return !m_failed;
            }
            if (token == QXmlStreamReader::EndElement) {
                // Returning false at the end element lets a loop of nextChild stop exactly at the
                // end of the element it is reading.
                --m_depth;
                return false;
            }
            // DTDs can define entities that expand without bound: none is accepted.
            if (token == QXmlStreamReader::DTD)
                m_failed = true;
        }
        // Reached at the end of input or after a failure; either way the current element gets no
        // more children.
        return false;
    }
    // The text of the current element, whose children are skipped; leaves it.
    QString text()
    {
        QString text;
        while (!m_failed && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // Character data is joined as it comes, untrimmed, so callers trim it where blanks do
            // not count.
            if (token == QXmlStreamReader::Characters)
                text += m_xml.text();
            else if (token == QXmlStreamReader::StartElement) {
                // Child elements are consumed whole, so their text is not part of this element's.
                skip();
            } else if (token == QXmlStreamReader::EndElement) {
                --m_depth;
                break;
            } else if (token == QXmlStreamReader::DTD) {
                m_failed = true;
            }
        }
        return text;
    }
    // Leaves the current element.
    void skip()
    {
        // The recursion is no deeper than deepestNesting, since nextChild fails beyond it.
        while (nextChild())
            skip();
    }
    // Compares the namespace URI, not the prefix, so an answer may bind DAV: to any prefix.
    bool is(QStringView ns, QStringView name) const { return m_xml.namespaceUri() == ns && m_xml.name() == name; }
    bool unreadable() const { return m_failed || m_xml.hasError(); }
    QXmlStreamReader &xml() { return m_xml; }

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
    int m_elements = 0;
    bool m_failed = false;
};

// The first href within the current element.
QString hrefIn(BoundedReader &reader)
{
    QString href;
    // Only the first href counts; the rest are skipped so that the reader still leaves the
    // element.
    while (reader.nextChild()) {
        if (href.isEmpty() && reader.is(dav, u"href"))
            href = reader.text().trimmed();
        else
            reader.skip();
    }
    return href;
}

void readProperties(BoundedReader &reader, DavResource &resource)
{
    while (reader.nextChild()) {
        if (reader.is(dav, u"getetag")) {
            resource.etag = reader.text().trimmed().toUtf8();
        } else if (reader.is(caldavNs, u"calendar-data")) {
            // Calendar data is kept untrimmed, as the iCalendar parser receives it.
            resource.calendarData = reader.text().toUtf8();
        } else if (reader.is(dav, u"displayname")) {
            resource.displayName = reader.text().trimmed();
        } else if (reader.is(appleNs, u"calendar-color")) {
            resource.color = reader.text().trimmed();
        } else if (reader.is(dav, u"sync-token")) {
            resource.syncToken = reader.text().trimmed();
        } else if (reader.is(dav, u"current-user-principal")) {
            resource.currentUserPrincipal = hrefIn(reader);
        } else if (reader.is(caldavNs, u"calendar-home-set")) {
            resource.calendarHomeSet = hrefIn(reader);
        } else if (reader.is(dav, u"resourcetype")) {
            while (reader.nextChild()) {
                // A resourcetype usually lists several kinds, such as collection and calendar; any
                // calendar child marks the resource.
                resource.isCalendar = resource.isCalendar || reader.is(caldavNs, u"calendar");
                reader.skip();
            }
        } else if (reader.is(caldavNs, u"supported-calendar-component-set")) {
            while (reader.nextChild()) {
                if (reader.is(caldavNs, u"comp"))
                    resource.components.append(
                        reader.xml().attributes().value(QStringLiteral("name")).toString().toUpper());
                reader.skip();
            }
        } else {
            reader.skip();
        }
    }
}

// The properties of one propstat; none when its status is not success (properties the
// server could not give come in a propstat of their own with 404).
DavResource readPropstat(BoundedReader &reader)
{
    DavResource found;
    int status = 0;
    while (reader.nextChild()) {
        if (reader.is(dav, u"prop"))
            readProperties(reader, found);
        else if (reader.is(dav, u"status"))
            status = statusOfLine(reader.text());
        else
            reader.skip();
    }
    // Example: "HTTP/1.1 404 Not Found" drops the properties of this propstat, and so does a
    // propstat with no status at all, which reads as 0.
    return status >= 200 && status < 300 ? found : DavResource{};
}

DavResource readResponse(BoundedReader &reader)
{
    DavResource resource;
    QList<DavResource> propstats;
    while (reader.nextChild()) {
        // Only the first href is kept.
        if (reader.is(dav, u"href") && resource.href.isEmpty())
            resource.href = reader.text().trimmed();
        else if (reader.is(dav, u"status"))
            resource.status = statusOfLine(reader.text());
        else if (reader.is(dav, u"propstat"))
            propstats.append(readPropstat(reader));
        else
            reader.skip();
    }
    // Merged, as servers split the properties found over several propstats.
    for (DavResource &found : propstats) {
        // Later propstats win for each property they carry; isCalendar is kept once any of them
        // sets it.
        if (!found.etag.isEmpty())
            resource.etag = std::move(found.etag);
        if (!found.calendarData.isEmpty())
            resource.calendarData = std::move(found.calendarData);
        if (!found.displayName.isEmpty())
            resource.displayName = std::move(found.displayName);
        if (!found.color.isEmpty())
            resource.color = std::move(found.color);
        if (!found.syncToken.isEmpty())
            resource.syncToken = std::move(found.syncToken);
        if (!found.currentUserPrincipal.isEmpty())
            resource.currentUserPrincipal = std::move(found.currentUserPrincipal);
        if (!found.calendarHomeSet.isEmpty())
            resource.calendarHomeSet = std::move(found.calendarHomeSet);
        resource.isCalendar = resource.isCalendar || found.isCalendar;
        if (!found.components.isEmpty())
            resource.components = std::move(found.components);
    }
    return resource;
}

} // namespace

int statusOfLine(QStringView line)
{
    // Example: "HTTP/1.1 207 Multi-Status" gives 207; a line of one word, a second word that is
    // not a number, or a value outside 100 to 999 gives 0.
    const QList<QStringView> parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok && status >= 100 && status <= 999 ? status : 0;
}

std::optional<QString> readMultistatus(const QByteArray &xml, const std::function<bool(DavResource &&)> &onResource)
{
    BoundedReader reader(xml);
    // Anything else at the root, or no element at all, is no multistatus.
    if (!reader.nextChild() || !reader.is(dav, u"multistatus"))
        return std::nullopt;
    QString syncToken;
    int resources = 0;
    while (reader.nextChild()) {
        if (reader.is(dav, u"response")) {
            // Past mostResources the answer is given up rather than read further.
            if (++resources > MultistatusLimits::mostResources)
                return std::nullopt;
            DavResource resource = readResponse(reader);
            // A response cut short is no resource.
            if (reader.unreadable() || !onResource(std::move(resource)))
                return std::nullopt;
        } else if (reader.is(dav, u"sync-token")) {
            // The token is the one at the top level, after the responses; without one it is an
            // empty string, which still differs from none.
            syncToken = reader.text().trimmed();
        } else {
            reader.skip();
        }
    }
    // Catches XML errors and limits met after the last response.
    if (reader.unreadable())
        return std::nullopt;
    return syncToken;
}

std::optional<Multistatus> readMultistatus(QByteArrayView xml)
{
    Multistatus result;
    // Every resource is accepted, so only an unreadable answer gives none.
    std::optional<QString> syncToken = readMultistatus(xml.toByteArray(), [&result](DavResource &&resource) {
        result.resources.append(std::move(resource));
        return true;
    });
    if (!syncToken)
        return std::nullopt;
    result.syncToken = std::move(*syncToken);
    return result;
}

} // namespace zaz::caldav
