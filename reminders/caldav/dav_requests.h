#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zaz::caldav {

// The bodies of the WebDAV and CalDAV requests the program sends.
namespace dav_body {

// PROPFIND for what discovery needs of a resource: its kind, name, colour, components, and
// where the principal and the calendar home are.
QByteArray discoveryPropfind();
// PROPFIND for a collection's sync token.
QByteArray syncTokenPropfind();
// calendar-query REPORT for every VTODO with its ETag and data.
QByteArray todoQuery();
// sync-collection REPORT for what changed since `token`, with ETags and data.
QByteArray syncCollection(const QString &token);
// calendar-multiget REPORT for the items at `hrefs`.
QByteArray multiget(const QStringList &hrefs);

} // namespace dav_body

} // namespace zaz::caldav
