#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zaz::caldav {

// What the program reads of one resource in a WebDAV multistatus answer: the properties
// of its successful propstat, and its status when it has no properties (a removed item in
// a sync-collection answer, say).
struct DavResource {
    // As the server wrote it: an absolute path, or an absolute URL.
    QString href;
    // The response's own status; 0 when it has none.
    int status = 0;
    QByteArray etag;
    QByteArray calendarData;
    QString displayName;
    QString color;
    bool isCalendar = false;
    // Component names of supported-calendar-component-set; empty when not given.
    QStringList components;
    QString currentUserPrincipal;
    QString calendarHomeSet;
    QString syncToken;
};

struct Multistatus {
    QList<DavResource> resources;
    // A sync-collection answer's new token.
    QString syncToken;
};

// Bounds on one answer's XML beyond its size: no multistatus needs more.
struct MultistatusLimits {
    static constexpr int deepestNesting = 32;
    static constexpr int mostElements = 2'000'000;
    static constexpr int mostResources = 100'000;
};

// Reads a multistatus answer; none when it is not well-formed XML, not a multistatus, or
// past the limits. Properties in unknown namespaces are ignored.
std::optional<Multistatus> readMultistatus(QByteArrayView xml);

// Reads a multistatus answer as the one above, handing each resource to `onResource` as
// soon as it is read, so that a large answer is never held twice and its reader can stop
// between items: `onResource` returns false to stop. Gives the answer's own sync token
// (empty when it has none); none when the answer is unreadable or the reading was stopped.
// Resources handed out before a fault further on have been handed out all the same.
std::optional<QString> readMultistatus(const QByteArray &xml, const std::function<bool(DavResource &&)> &onResource);

// The status code of an HTTP status line ("HTTP/1.1 404 Not Found" gives 404); 0 when none.
int statusOfLine(QStringView line);

} // namespace zaz::caldav
