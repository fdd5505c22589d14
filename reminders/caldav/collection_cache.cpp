/*
 * Keeps one collection's to-do items in a map keyed by path and guarded by a mutex, filled from
 * multistatus answers read on worker threads. read walks an answer with readMultistatus and turns
 * each href into a path with pathOf. It then enters, removes or marks as missing each resource;
 * enter parses outside the lock and skips an item whose ETag is already known. After a whole
 * listing, entries it did not name are dropped and the cache counts as filled. open builds the
 * reminders on show under the same lock, so it may run while answers are still being read.
 */
#include "reminders/caldav/collection_cache.h"

#include "reminders/caldav/collection_finder.h"
#include "reminders/caldav/worker_tasks.h"
#include "reminders/ical/ical_document.h"

#include <QSet>

namespace zaz::caldav {

std::optional<QString> CollectionCache::pathOf(const QString &href) const
{
    // Relative hrefs resolve against the collection, and one on another host or port is refused.
    // Example: for the collection /cal/tasks the base is /cal/tasks/, so /cal/tasks/a.ics gives
    // that path, while /cal/other.ics and /cal/tasks/ itself (no longer than the base) give none,
    // which keeps the collection's own response out of the entries.
    const QUrl url = resolvedHref(m_collection, href);
    QString base = m_collection.path();
    if (!base.endsWith(u'/'))
        base += u'/';
    if (!url.isValid() || url.host() != m_collection.host() || url.port() != m_collection.port() ||
        !url.path().startsWith(base) || url.path().size() == base.size())
        return std::nullopt;
    return url.path();
}

CollectionCache::Entry CollectionCache::decoded(const DavResource &resource)
{
    Entry entry;
    entry.etag = resource.etag;
    // Parsing reads no cache state, which is why this is static and runs without the lock.
    const ical::IcalDocument document = ical::readIcalDocument(resource.calendarData);
    switch (document.kind) {
    case ical::IcalDocument::Kind::Skipped:
        entry.reason = document.reason;
        break;
    case ical::IcalDocument::Kind::NotTodo:
        entry.kind = Entry::Kind::Closed;
        break;
    case ical::IcalDocument::Kind::Todo:
        entry.item = ical::readTodoItem(document);
        entry.kind = entry.item.done ? Entry::Kind::Closed : Entry::Kind::Open;
        // A done to-do is Closed like any non-to-do, and its fields are cleared, so showsAs finds
        // two done versions with different titles equal and no change is reported.
        if (entry.item.done)
            entry.item = {};
        break;
    }
    return entry;
}

bool CollectionCache::knows(const QString &path, const QByteArray &etag) const
{
    const std::lock_guard lock(m_mutex);
    const auto known = m_entries.constFind(path);
    // An empty ETag never counts as known, so items from a server that sends no ETags are parsed
    // on every answer.
    return known != m_entries.cend() && !etag.isEmpty() && known->etag == etag;
}

bool CollectionCache::enter(const QString &path, const DavResource &resource)
{
    // The lock is released between this check and the insert, so another answer may enter the same
    // path meanwhile; the later entry then replaces it.
    if (knows(path, resource.etag))
        return false;
    // Parsed outside the lock, so that answers read at once do not wait on each other.
    Entry entry = decoded(resource);
    const std::lock_guard lock(m_mutex);
    const auto known = m_entries.find(path);
    if (known == m_entries.end()) {
        m_entries.insert(path, std::move(entry));
        return true;
    }
    // Another ETag for the same content (or a server that gives none) changes nothing on show.
    const bool changed = !known->showsAs(entry);
    *known = std::move(entry);
    return changed;
}

bool CollectionCache::remove(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    return m_entries.remove(path) > 0;
}

std::optional<CollectionCache::Reading> CollectionCache::read(
    Answer kind, const QByteArray &answer, const StopRequest &stop)
{
    Reading reading;
    QSet<QString> listed;
    const std::optional<QString> token = readMultistatus(answer, [&](DavResource &&resource) {
        // Returning false ends readMultistatus, which then gives none: entries already entered
        // stay, and the sweep of unlisted entries below is skipped.
        if (stop.requested())
            return false;
        const std::optional<QString> path = pathOf(resource.href);
        if (!path)
            return true;
        if (resource.status == 404 || resource.status == 410) {
            // Only a sync from a token marks removals this way; in a listing a missing item is
            // removed by the sweep instead.
            if (kind == Answer::Changes)
                reading.changed = remove(*path) || reading.changed;
            return true;
        }
        if (!resource.calendarData.isEmpty()) {
            listed.insert(*path);
            reading.changed = enter(*path, resource) || reading.changed;
        } else if (kind == Answer::AllChanges || kind == Answer::Changes) {
            if (kind == Answer::AllChanges)
                listed.insert(*path);
            if (!resource.etag.isEmpty() && !knows(*path, resource.etag))
                reading.missing.append(*path);
        }
        return true;
    });
    if (!token)
        return std::nullopt;
    reading.syncToken = *token;
    if (kind == Answer::Listing || kind == Answer::AllChanges) {
        const std::lock_guard lock(m_mutex);
        const qsizetype removed = m_entries.removeIf([&](const auto &entry) { return !listed.contains(entry.key()); });
        // !m_filled makes the first whole listing count as a change even when it is empty.
        // Example: entries a, b, c and a listing naming a and b remove c, so removed is 1.
        reading.changed = reading.changed || removed > 0 || !m_filled;
        m_filled = true;
    }
    return reading;
}

bool CollectionCache::filled() const
{
    const std::lock_guard lock(m_mutex);
    return m_filled;
}

ReminderFetch CollectionCache::open(const std::optional<DueWindow> &window) const
{
    ReminderFetch fetch;
    QSet<QString> identifiers;
    const QString list = m_collection.toString();
    const qint64 start = window ? window->start.toMSecsSinceEpoch() : 0;
    const qint64 end = window ? window->end.toMSecsSinceEpoch() : 0;
    const std::lock_guard lock(m_mutex);
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        if (entry->kind == Entry::Kind::Skipped) {
            fetch.skipped.append({entry.key(), entry->reason});
            continue;
        }
        if (entry->kind == Entry::Kind::Closed)
            continue;
        const ical::TodoItem &item = entry->item;
        // The UID check comes before the window check and the map runs in path order, so the first
        // path with a UID wins and a later one is reported as a duplicate even when it is not due
        // within the window.
        if (identifiers.contains(item.uid)) {
            fetch.skipped.append({entry.key(), SkipReason::DuplicateIdentifier});
            continue;
        }
        identifiers.insert(item.uid);
        if (window) {
            const qint64 due = item.due ? item.due->toMSecsSinceEpoch() : 0;
            // Both bounds are inclusive; when a window is given, an item with no due time is left
            // out.
            if (!item.due || due < start || due > end)
                continue;
        }
        fetch.reminders.append(
            {item.uid, item.title, item.due, list, std::nullopt, entry.key(), item.dueIsDate, item.created});
    }
    return fetch;
}

} // namespace zaz::caldav
