#pragma once

#include <libical/ical.h>

#include <QDateTime>

#include <memory>

namespace zaz::ical {

struct RecurrenceIteratorFree {
    void operator()(icalrecur_iterator *iterator) const { icalrecur_iterator_free(iterator); }
};
using RecurrenceIterator = std::unique_ptr<icalrecur_iterator, RecurrenceIteratorFree>;

// A moment as libical's UTC date-time.
inline icaltimetype utcTime(const QDateTime &when)
{
    return icaltime_from_timet_with_zone(when.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// The local day of `when` as an iCalendar DATE.
inline icaltimetype dateValue(const QDateTime &when)
{
    const QDate day = when.toLocalTime().date();
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

} // namespace zaz::ical
