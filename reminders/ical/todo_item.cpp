#include "reminders/ical/todo_item.h"

#include <libical/ical.h>

#include <QTimeZone>

namespace zaz::ical {

namespace {

QString tzidOf(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    // Without a TZID parameter the result is empty, which dueOf takes as no zone.
    return parameter ? QString::fromUtf8(icalparameter_get_tzid(parameter)) : QString();
}

std::optional<QDateTime> dueOf(icalcomponent *calendar, icalcomponent *todo)
{
    icalproperty *property = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_due(property);
    const QDate date(time.year, time.month, time.day);
    // Example: February 30 gives an invalid QDate, so the item shows no due at all.
    if (icaltime_is_null_time(time) || !date.isValid())
        return std::nullopt;
    if (time.is_date)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    // A leap second reads as the last second of its minute.
    const QTime clock(time.hour, time.minute, qMin(time.second, 59));
    // An hour of 24 or a minute of 60 still fails here and drops the due.
    if (!clock.isValid())
        return std::nullopt;
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, Qt::UTC);
    const QString tzid = tzidOf(property);
    if (!tzid.isEmpty()) {
        const QByteArray name = tzid.toUtf8();
        // A VTIMEZONE in the file wins: its rules turn the time into seconds since the epoch, kept
        // as UTC.
        if (icaltimezone *zone = icalcomponent_get_timezone(calendar, name.constData()))
            return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, zone), Qt::UTC);
        // QTimeZone takes IANA ids, so a TZID such as Europe/Berlin without a VTIMEZONE still
        // reads in that zone.
        const QTimeZone systemZone(name);
        if (systemZone.isValid())
            return QDateTime(date, clock, systemZone);
    }
    // An unknown TZID falls back to local time, the same as a floating time.
    return QDateTime(date, clock, Qt::LocalTime);
}

// CREATED is a UTC time; one written without its "Z" is read as UTC all the same.
std::optional<QDateTime> createdOf(icalcomponent *todo)
{
    icalproperty *property = icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_created(property);
    const QDateTime created(
        QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, qMin(time.second, 59)), Qt::UTC);
    // An impossible date or clock makes `created` invalid, so the created time is absent.
    if (icaltime_is_null_time(time) || !created.isValid())
        return std::nullopt;
    return created;
}

bool isDone(icalcomponent *todo)
{
    const icalproperty_status status = icalcomponent_get_status(todo);
    // A COMPLETED time counts even while STATUS still says NEEDS-ACTION.
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED ||
        icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr;
}

} // namespace

TodoItem readTodoItem(const IcalDocument &document)
{
    TodoItem item;
    // The UID is non-empty here, since readIcalDocument skips items without one.
    item.uid = QString::fromUtf8(icalcomponent_get_uid(document.todo));
    if (const char *summary = icalcomponent_get_summary(document.todo))
        item.title = QString::fromUtf8(summary);
    item.due = dueOf(document.calendar.get(), document.todo);
    // dueIsDate is true only when a due was read; a DATE that failed the checks leaves it false.
    if (icalproperty *due = icalcomponent_get_first_property(document.todo, ICAL_DUE_PROPERTY))
        item.dueIsDate = item.due && icalproperty_get_due(due).is_date;
    item.created = createdOf(document.todo);
    item.done = isDone(document.todo);
    return item;
}

} // namespace zaz::ical
