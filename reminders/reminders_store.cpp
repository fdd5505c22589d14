/*
 * Supplies the parts of RemindersStore that every store shares: save holds one reminder and
 * commits at once, restore always answers with a failure because this base keeps no earlier
 * versions, and createReminder makes an open reminder that is not yet stored.
 */
#include "reminders/reminders_store.h"

#include "platform/store_reply.h"

#include <QUuid>

namespace zaz {

void RemindersStore::save(const Reminder &reminder, QObject *receiver, WriteDone done)
{
    saveWithoutCommit(reminder);
    commit(receiver, std::move(done));
}

void RemindersStore::restore(const ItemRevision &, QObject *receiver, WriteDone done)
{
    StoreReply<WriteResult> reply(this, receiver, std::move(done));
    std::move(reply).send(WriteResult{QStringLiteral("this store keeps no earlier versions"), {}, {}});
}

Reminder RemindersStore::createReminder(const ReminderList &list, const QString &title)
{
    Reminder reminder;
    // The UID is an upper-case UUID without braces; due, completed and storageKey stay empty, so
    // the reminder counts as new and open.
    reminder.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    reminder.title = title;
    reminder.list = list.identifier;
    return reminder;
}

} // namespace zaz
