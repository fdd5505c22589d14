#pragma once

#include "reminders/reminder.h"
#include "reminders/vdir/list_cache.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace zaz::vdir {

// The store folder of a vdir, one subfolder per list: what the store does on its worker
// thread. Not thread-safe: one thread at a time.
class VdirCatalog {
public:
    // The folder and display name of the list made when the store has none.
    static constexpr char newListFolder[] = "todo";
    static const QString newListTitle;

    explicit VdirCatalog(QString root);

    // Stops reading lists from any thread: a refresh under way leaves its remaining files
    // unread and fails, and so does every later one. For closing the store quickly
    // whatever the store holds.
    void stopReading() { m_stop.request_stop(); }
    bool readingStopped() const { return m_stop.stop_requested(); }

    // The open reminders of every list, in list then file name order, due within `window`
    // when one is given.
    ReminderFetch fetch(const std::optional<DueWindow> &window);
    // The list named `preferred` if it exists; else the first list holding a to-do item;
    // else the first list; else a new list, made now with the store folder when needed.
    std::optional<ReminderList> defaultList(const QString &preferred);
    // The store folder and, in name order, up to `most` − 1 of its list folders; nothing
    // when the store folder cannot be listed.
    QStringList folders(int most) const;
    // Makes the store folder (readable only by the user) when it does not exist.
    void makeRoot() const;
    // Writes `reminders` in order: new ones as new files, completions into their files (a
    // repeating item's next occurrence as a new file). Stops at the first failure, removes
    // the files this call created and reports the failure, described. Completions of items
    // no longer in the store write nothing and are reported as gone.
    WriteResult write(const QList<Reminder> &reminders, const QDateTime &now);
    // Writes the item of `revision` back as its bytes were and removes the items that write
    // made besides.
    WriteResult restore(const ItemRevision &revision);

private:
    struct ListFolder {
        QString name;
        QString path;
    };
    // The list folders in name order; the failure, described, when the store folder
    // exists but cannot be listed.
    QList<ListFolder> listFolders(QString *failure) const;
    ReminderList describe(const ListFolder &folder) const;
    // Brings one list's cache up to date, noting when the open items must be collected again.
    ListCache::Refresh refresh(const ListFolder &folder);
    // The open items of all lists, each identifier once, and the files skipped.
    void collectOpenItems(const QList<ListFolder> &folders);
    std::optional<QString> writeOne(
        const Reminder &reminder, const QDateTime &now, QStringList &created, WriteResult &result);
    std::optional<QString> complete(const ListFolder &folder, QString fileName, const Reminder &reminder,
        const QDateTime &now, QStringList &created, WriteResult &result);
    // The file name of the item `uid` in the list folder, looked up afresh.
    std::optional<QString> findItem(const ListFolder &folder, const QString &uid);

    struct OpenItems {
        QList<Reminder> reminders;
        // Each reminder's due time in milliseconds since 1970, for quick window checks.
        QList<std::optional<qint64>> due;
        QList<SkippedItem> skipped;
    };

    QString m_root;
    std::stop_source m_stop;
    QHash<QString, ListCache> m_lists;
    QStringList m_listNames;
    // Kept between fetches: an unchanged store is answered without rebuilding it.
    OpenItems m_open;
    bool m_openStale = true;
};

} // namespace zaz::vdir
