#pragma once

#include "platform/reminder.h"
#include "platform/reminders/vdir/list_cache.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zaz::vdir {

// The store folder of a vdir, one subfolder per list: what the store does on its worker
// thread. Not thread-safe: one thread at a time.
class VdirCatalog {
public:
    // The folder and display name of the list made when the store has none.
    static constexpr char newListFolder[] = "todo";
    static const QString newListTitle;

    explicit VdirCatalog(QString root);

    const QString &root() const { return m_root; }

    // The open reminders of every list, in list then file name order, due within `window`
    // when one is given.
    ReminderFetch fetch(const std::optional<DueWindow> &window);
    // The list named `preferred` if it exists; else the first list holding a to-do item;
    // else the first list; else a new list, made now with the store folder when needed.
    std::optional<ReminderList> defaultList(const QString &preferred);
    // Makes the store folder (readable only by the user) when it does not exist.
    void makeRoot() const;
    // Writes `reminders` in order: new ones as new files, completions into their files.
    // Stops at the first failure, removes the files this call created and returns the
    // failure, described.
    std::optional<QString> write(const QList<Reminder> &reminders, const QDateTime &now);

private:
    struct ListFolder {
        QString name;
        QString path;
    };
    // The list folders in name order; the failure, described, when the store folder
    // exists but cannot be listed.
    QList<ListFolder> listFolders(QString *failure) const;
    ReminderList describe(const ListFolder &folder) const;
    std::optional<QString> writeOne(const Reminder &reminder, const QDateTime &now, QStringList &created);
    std::optional<QString> complete(
        const ListFolder &folder, QString fileName, const Reminder &reminder, const QDateTime &now);
    // The file name of the item `uid` in the list folder, looked up afresh.
    std::optional<QString> findItem(const ListFolder &folder, const QString &uid);

    QString m_root;
    QHash<QString, ListCache> m_lists;
};

} // namespace zaz::vdir
