#include "reminders/caldav/collection_cache.h"

#include "reminders/caldav/collection_finder.h"
#include "reminders/ical/ical_document.h"

#include <QSet>

namespace zaz::caldav {

std::optional<QString> CollectionCache::pathOf(const QString &href) const
{
    const QUrl url = resolvedHref(m_collection, href);
    QString base = m_collection.path();
    if (!base.endsWith(u'/'))
        base += u'/';
    if (!url.isValid() || url.host() != m_collection.host() || url.port() != m_collection.port() ||
        !url.path().startsWith(base) || url.path().size() == base.size())
        return std::nullopt;
    return url.path();
}

bool CollectionCache::read(const QString &path, const DavResource &resource)
{
    const auto existing = m_entries.constFind(path);
    if (existing != m_entries.cend() && !resource.etag.isEmpty() && existing->etag == resource.etag)
        return false;
    Entry entry;
    entry.etag = resource.etag;
    const ical::IcalDocument document = ical::readIcalDocument(resource.calendarData);
    entry.readable = document.kind != ical::IcalDocument::Kind::Skipped;
    entry.reason = document.reason;
    entry.isTodo = document.kind == ical::IcalDocument::Kind::Todo;
    if (entry.isTodo)
        entry.item = ical::readTodoItem(document);
    m_entries.insert(path, std::move(entry));
    return true;
}

void CollectionCache::replaceAll(const QList<DavResource> &resources, QString syncToken)
{
    QMap<QString, Entry> before = std::exchange(m_entries, {});
    for (const DavResource &resource : resources) {
        const std::optional<QString> path = pathOf(resource.href);
        if (!path || resource.calendarData.isEmpty())
            continue;
        // Unchanged items are not read again.
        if (const auto known = before.constFind(*path);
            known != before.cend() && known->etag == resource.etag && !resource.etag.isEmpty())
            m_entries.insert(*path, *known);
        else
            read(*path, resource);
    }
    m_syncToken = std::move(syncToken);
    m_filled = true;
}

bool CollectionCache::applyChanges(const QList<DavResource> &resources, QString syncToken, QStringList *missing)
{
    bool changed = false;
    // The answer to no token lists every item: those it leaves out are gone.
    if (m_syncToken.isEmpty()) {
        QSet<QString> listed;
        for (const DavResource &resource : resources) {
            if (const std::optional<QString> path = pathOf(resource.href); path && resource.status != 404)
                listed.insert(*path);
        }
        changed = m_entries.removeIf([&](const auto &entry) { return !listed.contains(entry.key()); }) > 0 || !m_filled;
        m_filled = true;
    }
    for (const DavResource &resource : resources) {
        const std::optional<QString> path = pathOf(resource.href);
        if (!path)
            continue;
        if (resource.status == 404 || resource.status == 410) {
            changed = m_entries.remove(*path) > 0 || changed;
        } else if (!resource.calendarData.isEmpty()) {
            changed = read(*path, resource) || changed;
        } else if (!resource.etag.isEmpty() && m_entries.value(*path).etag != resource.etag) {
            missing->append(*path);
        }
    }
    m_syncToken = std::move(syncToken);
    return changed;
}

bool CollectionCache::applyItems(const QList<DavResource> &resources)
{
    bool changed = false;
    for (const DavResource &resource : resources) {
        const std::optional<QString> path = pathOf(resource.href);
        if (path && !resource.calendarData.isEmpty())
            changed = read(*path, resource) || changed;
    }
    return changed;
}

ReminderFetch CollectionCache::open(const std::optional<DueWindow> &window) const
{
    ReminderFetch fetch;
    QSet<QString> identifiers;
    const QString list = m_collection.toString();
    const qint64 start = window ? window->start.toMSecsSinceEpoch() : 0;
    const qint64 end = window ? window->end.toMSecsSinceEpoch() : 0;
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        if (!entry->readable) {
            fetch.skipped.append({entry.key(), entry->reason});
            continue;
        }
        const ical::TodoItem &item = entry->item;
        if (!entry->isTodo || item.done)
            continue;
        if (identifiers.contains(item.uid)) {
            fetch.skipped.append({entry.key(), SkipReason::DuplicateIdentifier});
            continue;
        }
        identifiers.insert(item.uid);
        if (window) {
            const qint64 due = item.due ? item.due->toMSecsSinceEpoch() : 0;
            if (!item.due || due < start || due > end)
                continue;
        }
        fetch.reminders.append(
            {item.uid, item.title, item.due, list, std::nullopt, entry.key(), item.dueIsDate, item.created});
    }
    return fetch;
}

} // namespace zaz::caldav
