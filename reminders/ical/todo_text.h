#pragma once

#include "reminders/reminder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

namespace zaz::ical {

// The file of a new to-do item: UID, title and due of `reminder` (a DATE for a due day, else
// a time in UTC), open or
// completed as it says. Control characters in the title other than tab and line break
// become spaces, as iCalendar text cannot hold them.
QByteArray newTodoText(const Reminder &reminder, const QDateTime &now);

// `original` with its to-do item completed at `completedAt`: STATUS, COMPLETED,
// LAST-MODIFIED, DTSTAMP and SEQUENCE of that item are set (in place where the item has
// them, else before its first subcomponent or its end), PERCENT-COMPLETE becomes 100 where
// the item has one, a repeat rule is dropped (the item then stands for the occurrence
// completed; the next one is an item of its own), and every other byte stays as it was,
// line endings included. None when `original` is not a sound to-do item file or the result
// would not be one.
std::optional<QByteArray> completedTodoText(
    QByteArrayView original, const QDateTime &completedAt, const QDateTime &now);

} // namespace zaz::ical
