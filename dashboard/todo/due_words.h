#pragma once

#include "reminders/reminder.h"

#include <QDateTime>
#include <QString>

namespace zaz::due_words {

// Whether `reminder` is past its due at `now`: a due day once that day is over, a due
// time once it has passed.
bool isOverdue(const Reminder &reminder, const QDateTime &now);

// The due of `reminder` as a calendar would say it, seen from `now` in local time:
// 「今日」「明日」「昨日」, else 「12月20日(日)」, with the year (「2027年1月5日(火)」) outside
// this one, followed by the time of day (「今日 14:00」) unless the due is a whole day.
// Empty without a due.
QString describe(const Reminder &reminder, const QDateTime &now);

// The order of the list: overdue first, then by due, then the undated ones in the order
// they were made (those that do not say when first), then by title, so that a new one joins
// the end rather than a place among the others.
bool listedBefore(const Reminder &a, const Reminder &b, const QDateTime &now);

} // namespace zaz::due_words
