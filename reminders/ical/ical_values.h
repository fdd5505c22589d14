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

} // namespace zaz::ical
