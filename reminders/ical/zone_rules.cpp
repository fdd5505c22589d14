#include "reminders/ical/zone_rules.h"

#include "reminders/ical/ical_limits.h"
#include "reminders/ical/ical_values.h"

#include <libical/ical.h>

namespace zaz::ical {

namespace {

// The last year libical expands a time zone to (its own bound on time_t years).
constexpr int lastExpandedYear = 2582;

// The start of a STANDARD or DAYLIGHT part as libical takes it: its last DTSTART.
icaltimetype startOf(icalcomponent *observance)
{
    icaltimetype start = icaltime_null_time();
    for (icalproperty *property = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY); property;
         property = icalcomponent_get_next_property(observance, ICAL_DTSTART_PROPERTY))
        start = icalproperty_get_dtstart(property);
    return start;
}

// Counts the changes the rules of one STANDARD or DAYLIGHT part give, into `changes`;
// false as soon as they are not bounded.
bool countChanges(icalcomponent *observance, int &changes, const QDeadlineTimer &deadline)
{
    const icaltimetype start = startOf(observance);
    for (icalproperty *property = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); property;
         property = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        // Finer rules can run through every minute of the centuries between two
        // changes inside one step of libical's iterator, where no budget can stop it.
        if (rule.freq != ICAL_YEARLY_RECURRENCE)
            return false;
        const RecurrenceIterator iterator(icalrecur_iterator_new(rule, start));
        if (!iterator)
            continue; // libical skips such a rule too
        for (icaltimetype change = icalrecur_iterator_next(iterator.get());
             !icaltime_is_null_time(change) && change.year <= lastExpandedYear;
             change = icalrecur_iterator_next(iterator.get())) {
            if (++changes > IcalLimits::mostZoneChanges || deadline.hasExpired())
                return false;
        }
    }
    return true;
}

} // namespace

bool zoneRulesAreBounded(icalcomponent *calendar, const QDeadlineTimer &deadline)
{
    int changes = 0;
    for (icalcomponent *zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        for (icalcomponent *observance = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); observance;
             observance = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(observance);
            const bool expanded = kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT;
            if (expanded && !countChanges(observance, changes, deadline))
                return false;
        }
    }
    return true;
}

} // namespace zaz::ical
