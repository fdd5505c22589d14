#pragma once

#include "reminders/reminder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zaz {

// Whether the user lets the program keep their reminders in the store.
enum class RemindersAccess {
    NotDetermined, // never asked, or asked about another folder
    Granted,
    Refused,
};

// The user's reminders: lists of to-do items kept outside the program. Every answer that
// needs the disk is worked out off the UI thread and delivered later on the thread the
// store lives on, to a callback bound to a receiver; a receiver destroyed by then gets
// nothing. Receivers must live on the store's thread. Requests are served in the order
// they are made, so a fetch made after a save sees it.
class RemindersStore : public QObject {
    Q_OBJECT

public:
    using AccessDone = std::function<void(bool granted)>;
    using ListDone = std::function<void(std::optional<ReminderList> list)>;
    using FetchDone = std::function<void(ReminderFetch fetch)>;
    using WriteDone = std::function<void(WriteResult result)>;

    using QObject::QObject;

    // The store's name for status texts, e.g. "この端末のリマインダー".
    virtual QString displayName() const = 0;
    // Why the store cannot be used at all (it has no folder it may use, say), in words for
    // the status line; empty when it can. An unavailable store is never granted access.
    virtual QString unavailableReason() const { return {}; }
    // Whether access is granted, refused or not yet asked for; answers at once.
    virtual RemindersAccess access() const = 0;
    // Whether access takes the user's yes. A store in the program's own folder needs none:
    // requesting access grants it at once, without a question.
    virtual bool asksForAccess() const { return true; }
    // Asks the user for access unless it is granted already, and remembers the answer.
    virtual void requestAccess(QObject *receiver, AccessDone done) = 0;
    // The list that new reminders go into, made on first use; none without access or when
    // it cannot be made.
    virtual void fetchDefaultList(QObject *receiver, ListDone done) = 0;
    // The open reminders of all lists; with a window only those due within it (undated
    // reminders then never match). Completed reminders are never delivered.
    virtual void fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done) = 0;
    // Holds a new or completed reminder until the next commit; nothing is written yet. Of
    // a reminder already stored only the completion is written back: the rest of the item
    // stays as the store has it, edits made elsewhere included.
    virtual void saveWithoutCommit(const Reminder &reminder) = 0;
    // Writes every held reminder in order, stopping at the first failure; a failed
    // commit removes the items it had created and drops everything held. A completion
    // of an item deleted meanwhile writes nothing and is reported as gone.
    virtual void commit(QObject *receiver, WriteDone done) = 0;

    // Takes back the write `revision` tells of: the item is stored again exactly as it was
    // (recreated where it was removed meanwhile) and what that write made besides is
    // removed. A store that delivers no revisions keeps no earlier versions and fails.
    virtual void restore(const ItemRevision &revision, QObject *receiver, WriteDone done);

    // While `on` and access is granted, watches for items that other programs add, change or
    // remove, and tells of them through changed(). Off at first: a watch holds system
    // resources for every list.
    virtual void watchForChanges(bool on) = 0;

    // Saves one reminder at once, together with anything held before.
    void save(const Reminder &reminder, QObject *receiver, WriteDone done);
    // A new open reminder with a fresh identifier in `list`; stored only once saved.
    static Reminder createReminder(const ReminderList &list, const QString &title);

signals:
    // Items may have changed outside the program; a burst of changes may come as several.
    void changed();
    // The user has answered an access request.
    void accessChanged();
};

} // namespace zaz
