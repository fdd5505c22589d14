#pragma once

#include "reminders/caldav/multistatus.h"
#include "reminders/ical/todo_item.h"
#include "reminders/reminder.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zaz::caldav {

// The to-do items of one collection as last read from the server, by the path of each
// item. Read and changed on the store's worker thread, where the items are parsed; the
// session's steps run one after another, so never by two threads at once.
class CollectionCache {
public:
    explicit CollectionCache(QUrl collection) : m_collection(std::move(collection)) { }

    // Replaces every item with those of a full answer; the token is the collection's as
    // it was before the answer was asked for.
    void replaceAll(const QList<DavResource> &resources, QString syncToken);
    // Applies a sync answer: items with data are read anew, removed ones dropped; without a
    // token before, it lists every item. Returns whether anything changed, and in `missing`
    // the paths that came without data.
    bool applyChanges(const QList<DavResource> &resources, QString syncToken, QStringList *missing);
    // Reads the items of a multiget answer; returns whether anything changed.
    bool applyItems(const QList<DavResource> &resources);
    void forgetSyncToken() { m_syncToken.clear(); }

    QString syncToken() const { return m_syncToken; }
    // Whether a full answer has been read.
    bool filled() const { return m_filled; }
    // The open items in path order, each UID once, due within `window` when one is given.
    ReminderFetch open(const std::optional<DueWindow> &window) const;
    // The path of a resource of an answer, when it lies within the collection.
    std::optional<QString> pathOf(const QString &href) const;

private:
    struct Entry {
        QByteArray etag;
        SkipReason reason = SkipReason::Malformed;
        bool readable = false;
        bool isTodo = false;
        ical::TodoItem item;
    };
    // Reads one resource into the cache; returns whether it changed.
    bool read(const QString &path, const DavResource &resource);

    QUrl m_collection;
    QMap<QString, Entry> m_entries;
    QString m_syncToken;
    bool m_filled = false;
};

} // namespace zaz::caldav
