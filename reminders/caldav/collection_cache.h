#pragma once

#include "reminders/caldav/multistatus.h"
#include "reminders/ical/todo_item.h"
#include "reminders/reminder.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>

namespace zaz::caldav {

class StopRequest;

// The to-do items of one collection as last read from the server, by the path of each
// item. Answers are read into it on worker threads, several at once: each item is parsed
// on its own, and only entered under the cache's lock, as soon as it is read.
class CollectionCache {
public:
    explicit CollectionCache(QUrl collection) : m_collection(std::move(collection)) { }

    // What reading one answer found.
    struct Reading {
        // Whether the items on show differ from before.
        bool changed = false;
        // A sync answer's new token, as the server wrote it.
        QString syncToken;
        // Items a sync answer named without their data that are not known as they are now.
        QStringList missing;
    };

    // The answers the cache reads. Each item is entered as it is read; none is read again
    // while its ETag is the one known. An answer that cannot be read to its end (or whose
    // reading is stopped) gives none, and items it left out are then kept.
    enum class Answer {
        // A calendar-query for every item: those it leaves out are gone.
        Listing,
        // A sync-collection from no token: the same, items may come without their data.
        AllChanges,
        // A sync-collection from a token: what changed since, removed ones marked 404.
        Changes,
        // A calendar-multiget.
        Items,
    };
    std::optional<Reading> read(Answer kind, const QByteArray &answer, const StopRequest &stop);

    // Whether a whole listing has been read.
    bool filled() const;
    // The open items in path order, each UID once, due within `window` when one is given.
    ReminderFetch open(const std::optional<DueWindow> &window) const;
    // The path of a resource of an answer, when it lies within the collection.
    std::optional<QString> pathOf(const QString &href) const;

private:
    struct Entry {
        enum class Kind : quint8 { Open, Closed, Skipped };
        Kind kind = Kind::Skipped;
        SkipReason reason = SkipReason::Malformed;
        QByteArray etag;
        // Only of an open item: done items and other kinds hold nothing they need not.
        ical::TodoItem item;

        bool showsAs(const Entry &other) const
        {
            return kind == other.kind && reason == other.reason && item == other.item;
        }
    };
    static Entry decoded(const DavResource &resource);
    // Whether the item at `path` is known with `etag`.
    bool knows(const QString &path, const QByteArray &etag) const;
    // Reads one resource's data into the cache; returns whether what it shows changed.
    bool enter(const QString &path, const DavResource &resource);
    bool remove(const QString &path);

    // Immutable: read on any thread.
    const QUrl m_collection;
    mutable std::mutex m_mutex;
    QMap<QString, Entry> m_entries;
    bool m_filled = false;
};

} // namespace zaz::caldav
