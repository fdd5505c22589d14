#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zaz {

// One to-do item as a reminders store delivers it: a plain value, safe to hand between
// threads. Everything in it may come from files other programs wrote: treat it as
// untrusted text.
struct Reminder {
    // The stable identifier (the item's UID), unique within the store.
    QString identifier;
    // The title as stored; may be empty or hold line breaks and control characters.
    QString title;
    // When the reminder is due; absent when it has no due date or none that can be formed.
    std::optional<QDateTime> due;
    // The identifier of the list that holds the reminder.
    QString list;
    // When the reminder was completed; absent while it is open.
    std::optional<QDateTime> completed;
    // Where the store keeps the item (a file name in the list's folder for the vdir
    // store); empty for a reminder that has never been saved.
    QString storageKey;
    // Whether the due is a day without a time of day; `due` then holds local midnight.
    bool dueIsDate = false;
    // When the item was made, where the store knows it.
    std::optional<QDateTime> created;

    // Marks the reminder completed at `when`; saving it stores that.
    void markCompleted(const QDateTime &when) { completed = when; }
};

// A list of reminders: a folder of items for the vdir store.
struct ReminderList {
    // The store's identifier of the list (the folder name for the vdir store).
    QString identifier;
    // The name to show.
    QString title;
    // The list's folder for opening it with the desktop's file handler; empty when the
    // list has no folder of its own.
    QString folder;
};

// A span of due times, both ends included.
struct DueWindow {
    QDateTime start;
    QDateTime end;
};

// Why a stored item was left out of a fetch. Such items are never written either.
enum class SkipReason {
    Unreadable,          // the file or folder could not be read
    TooLarge,            // larger than any to-do item should be
    Malformed,           // not valid iCalendar, or the item carries parse errors
    NoIdentifier,        // the item has no UID
    DuplicateIdentifier, // another open item of the store has the same UID
};

// One item left out of a fetch, with the file or folder it lives in.
struct SkippedItem {
    QString path;
    SkipReason reason;
};

// What a write did to one stored item, enough to take it back.
struct ItemRevision {
    // The reminder as it was before the write.
    Reminder before;
    // The item's own bytes before the write, where the store keeps items as text.
    QByteArray text;
    // Where the store keeps what the write made besides: a repeating item's next occurrence.
    QStringList createdKeys;
};

// How a commit went.
struct WriteResult {
    // The first failure, described for a log or a test; none when all was written.
    std::optional<QString> failure;
    // The identifiers of completed reminders whose items were deleted elsewhere in the
    // meantime: nothing is written for them, and that is no failure.
    QStringList gone;
    // Why it failed, in the user's words, where the store can tell (a server that cannot
    // be reached, say); empty otherwise.
    QString reason = {};
    // What each completion written changed, in order, for taking it back; empty where the
    // store keeps no earlier versions.
    QList<ItemRevision> revisions = {};
};

// The answer to a fetch.
struct ReminderFetch {
    // The open reminders in the store's own order: stable from one fetch to the next.
    QList<Reminder> reminders;
    // Items that could not be read; they are left untouched.
    QList<SkippedItem> skipped;
    // Why nothing could be read at all; empty when the fetch worked.
    QString failure;
    // The store could not be read now, and `reminders` is the last list it gave: show it as
    // not current. Only with a failure.
    bool stale = false;
};

} // namespace zaz
