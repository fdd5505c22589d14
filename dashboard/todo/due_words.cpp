/*
 * Turns a reminder's due into calendar words and decides the order of the list. Each public
 * function starts from dated(), so a reminder without a due, or with an invalid one, is never
 * overdue, is described as empty and sorts after every dated one. Days are compared as local
 * calendar dates, so a time due late tonight still reads 「今日」.
 */
#include "dashboard/todo/due_words.h"

#include <array>

namespace zaz::due_words {

namespace {

bool dated(const Reminder &reminder)
{
    return reminder.due && reminder.due->isValid();
}

QString dayWords(const QDate &day, const QDate &today)
{
    // daysTo counts calendar days, not hours: a due at 23:59 yesterday, seen at 00:01 today, gives
    // -1 and reads 「昨日」.
    const qint64 daysAway = today.daysTo(day);
    if (daysAway == 0)
        return QStringLiteral("今日");
    if (daysAway == 1)
        return QStringLiteral("明日");
    if (daysAway == -1)
        return QStringLiteral("昨日");
    static const std::array<QString, 7> weekdays = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("日")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday picks index 6.
    const QString weekday = weekdays.at(day.dayOfWeek() - 1);
    if (day.year() == today.year())
        return QStringLiteral("%1月%2日(%3)").arg(day.month()).arg(day.day()).arg(weekday);
    return QStringLiteral("%1年%2月%3日(%4)").arg(day.year()).arg(day.month()).arg(day.day()).arg(weekday);
}

} // namespace

bool isOverdue(const Reminder &reminder, const QDateTime &now)
{
    if (!dated(reminder))
        return false;
    // A whole-day due turns overdue only once its day is over: due on the 20th, it is not overdue
    // at 23:00 on the 20th but is at 00:00 on the 21st.
    if (reminder.dueIsDate)
        return reminder.due->toLocalTime().date() < now.toLocalTime().date();
    return *reminder.due < now;
}

QString describe(const Reminder &reminder, const QDateTime &now)
{
    if (!dated(reminder))
        return {};
    const QDateTime due = reminder.due->toLocalTime();
    const QString day = dayWords(due.date(), now.toLocalTime().date());
    if (reminder.dueIsDate)
        return day;
    return day + u' ' + due.time().toString(QStringLiteral("HH:mm"));
}

bool listedBefore(const Reminder &a, const Reminder &b, const QDateTime &now)
{
    const bool aDated = dated(a);
    const bool bDated = dated(b);
    if (aDated != bDated)
        return aDated;
    if (aDated) {
        const bool aOverdue = isOverdue(a, now);
        if (aOverdue != isOverdue(b, now))
            return aOverdue;
        // Within the same overdue standing, the earlier due comes first; equal dues fall through
        // to the creation time and then the title.
        if (*a.due != *b.due)
            return *a.due < *b.due;
    }
    // Returning whether b has a creation time puts a reminder without one before one that has it.
    if (a.created.has_value() != b.created.has_value())
        return b.created.has_value();
    if (a.created && *a.created != *b.created)
        return *a.created < *b.created;
    return a.title < b.title;
}

} // namespace zaz::due_words
