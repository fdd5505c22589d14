#pragma once

#include "reminders/ical/todo_item.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace zaz::vdir {

// How long a thread that reads lists outlives its last task: lists are read when they
// change, and in between the program rests without those threads.
inline constexpr int readingThreadExpiryMs = 2000;

// What one item file of a list holds, as last read.
struct ListEntry {
    QString fileName;
    ical::IcalDocument::Kind kind = ical::IcalDocument::Kind::Skipped;
    SkipReason reason = SkipReason::Malformed; // when Skipped
    ical::TodoItem item;                       // when Todo
};

// The item files of one list folder, read once and then reread only when a file's size,
// times or inode change, so that looking at an unchanged list costs one stat per file.
class ListCache {
public:
    struct Refresh {
        // Why the folder could not be listed; the entries are then empty.
        std::optional<QString> failure;
        // Whether the entries differ from those before.
        bool changed = false;
    };

    // Brings the entries up to date with `folder`. Once `stop` is requested the files not
    // yet read are left unread and the entries stay as they were.
    Refresh refresh(const QString &folder, std::stop_token stop = {});
    // The entries in file name order.
    const std::vector<ListEntry> &entries() const { return m_entries; }

private:
    struct Stamp {
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        bool operator==(const Stamp &) const = default;
    };
    struct Known {
        Stamp stamp;
        size_t index = 0; // in m_entries
    };

    // By file name as the system gives it.
    QHash<QByteArray, Known> m_known;
    std::vector<ListEntry> m_entries;
};

} // namespace zaz::vdir
