#include "reminders/reminders_store.h"

#include <QUuid>

namespace zaz {

void RemindersStore::save(const Reminder &reminder, QObject *receiver, WriteDone done)
{
    saveWithoutCommit(reminder);
    commit(receiver, std::move(done));
}

Reminder RemindersStore::createReminder(const ReminderList &list, const QString &title)
{
    Reminder reminder;
    reminder.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    reminder.title = title;
    reminder.list = list.identifier;
    return reminder;
}

} // namespace zaz
