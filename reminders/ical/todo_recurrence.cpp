/*
 * Builds the item that carries a repeating to-do's series past the occurrence being completed.
 * nextOccurrence picks the anchor (DTSTART, else DUE), refuses rules it cannot follow, and asks
 * firstAfter for the next occurrence not excluded by EXDATE. It then clones the calendar, keeps
 * only the master VTODO, replaces the properties of identity and completion, moves the dates,
 * lowers COUNT and serializes the result. That text is read back through readIcalDocument and
 * readTodoItem, and only text that reads as an open to-do with the new UID is returned as Next.
 */
#include "reminders/ical/todo_recurrence.h"

#include "reminders/ical/ical_values.h"
#include "reminders/ical/todo_item.h"

#include <libical/ical.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace zaz::ical {

namespace {

using Kind = NextOccurrence::Kind;

bool isExcluded(icalcomponent *todo, const icaltimetype &time)
{
    for (icalproperty *exdate = icalcomponent_get_first_property(todo, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(todo, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype excluded = icalproperty_get_exdate(exdate);
        // When either side is a DATE, only days are compared: an EXDATE naming a day excludes an
        // occurrence at any time on it.
        const bool same = excluded.is_date || time.is_date ? icaltime_compare_date_only(excluded, time) == 0
                                                           : icaltime_compare(excluded, time) == 0;
        if (same)
            return true;
    }
    return false;
}

// Whether libical can step through `rule` quickly. Below a day it steps period by period
// until the parts naming days or months match, which for parts that never do (February 30)
// takes hours; such rules are not followed.
bool stepsQuickly(const icalrecurrencetype &rule)
{
    // libical ranks secondly, minutely and hourly below daily, so a daily or slower rule is
    // accepted without looking at its parts.
    if (rule.freq >= ICAL_DAILY_RECURRENCE)
        return true;
    for (const short *part :
        {rule.by_day, rule.by_month_day, rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        // An unused BY part begins with ICAL_RECURRENCE_ARRAY_MAX; any part set on a rule more
        // frequent than daily refuses the rule, even one whose parts would soon match.
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    }
    return true;
}

struct Found {
    icaltimetype time;
    // Occurrences of the rule before it, the excluded ones included, as COUNT counts them.
    int passed = 0;
};

// The first occurrence of `rule` after `anchor` that is not excluded; none when the series
// ends first. `searchedOut` tells that the bound was reached.
std::optional<Found> firstAfter(
    icalcomponent *todo, const icalrecurrencetype &rule, const icaltimetype &anchor, bool &searchedOut)
{
    // A null iterator, for a rule libical will not start, counts as searched out, so the caller
    // reports Unknown.
    RecurrenceIterator iterator(icalrecur_iterator_new(rule, anchor));
    searchedOut = false;
    if (!iterator) {
        searchedOut = true;
        return std::nullopt;
    }
    // Values at or before the anchor are skipped but counted. Example: for a weekly rule whose
    // first value is the anchor, that value passes with `passed` 0 and the week after is found
    // with `passed` 1.
    for (int passed = 0; passed < longestOccurrenceSearch; ++passed) {
        const icaltimetype time = icalrecur_iterator_next(iterator.get());
        // A null time means the series ended, by COUNT or UNTIL, before any occurrence after the
        // anchor: SeriesOver.
        if (icaltime_is_null_time(time))
            return std::nullopt;
        if (icaltime_compare(time, anchor) > 0 && !isExcluded(todo, time))
            return Found{time, passed};
    }
    // Running out of the bound is told apart from the series ending, so the caller says Unknown
    // rather than SeriesOver.
    searchedOut = true;
    return std::nullopt;
}

void setTime(icalproperty *property, const icaltimetype &time)
{
    // The value keeps the kind of the time given, DATE or DATE-TIME; parameters such as TZID stay
    // on the property.
    icalproperty_set_value(property, time.is_date ? icalvalue_new_date(time) : icalvalue_new_datetime(time));
}

void removeAll(icalcomponent *component, icalproperty_kind kind)
{
    // Taking the first property each time avoids walking a list while removing from it.
    while (icalproperty *property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// The copy of the calendar's `index`-th VTODO in `calendar`, every other VTODO (overrides of
// single occurrences) taken out.
icalcomponent *keepOnlyTodo(icalcomponent *calendar, int index)
{
    // Other VTODOs are collected first and removed after the walk, since removing during it would
    // disturb libical's iteration. The result is null when `index` is past the last VTODO.
    std::vector<icalcomponent *> others;
    icalcomponent *kept = nullptr;
    int at = 0;
    for (icalcomponent *todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); todo;
         todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT), ++at) {
        if (at == index)
            kept = todo;
        else
            others.push_back(todo);
    }
    for (icalcomponent *other : others) {
        icalcomponent_remove_component(calendar, other);
        icalcomponent_free(other);
    }
    return kept;
}

} // namespace

NextOccurrence nextOccurrence(const IcalDocument &document, const QString &uid, const QDateTime &now)
{
    icalcomponent *todo = document.todo;
    icalproperty *ruleProperty = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY);
    if (!ruleProperty)
        return {Kind::NotRepeating, {}};
    // Several rules make one series whose next occurrence no single rule tells.
    if (icalcomponent_get_next_property(todo, ICAL_RRULE_PROPERTY))
        return {Kind::Unknown, {}};
    icalproperty *startProperty = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    icalproperty *dueProperty = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    const icaltimetype start = startProperty ? icalproperty_get_dtstart(startProperty) : icaltime_null_time();
    const icaltimetype due = dueProperty ? icalproperty_get_due(dueProperty) : icaltime_null_time();
    // DTSTART anchors the series when present, else DUE; without either there is nothing to
    // repeat.
    const icaltimetype anchor = startProperty ? start : due;
    if (icaltime_is_null_time(anchor))
        return {Kind::NotRepeating, {}};
    icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    if (rule.freq == ICAL_NO_RECURRENCE || !stepsQuickly(rule))
        return {Kind::Unknown, {}};

    bool searchedOut = false;
    const std::optional<Found> next = firstAfter(todo, rule, anchor, searchedOut);
    if (!next)
        return {searchedOut ? Kind::Unknown : Kind::SeriesOver, {}};
    // Example: COUNT=10 with the next occurrence at `passed` 3 leaves COUNT=7 for the new item,
    // whose first occurrence is the one found.
    if (rule.count > 0) {
        rule.count -= next->passed;
        if (rule.count <= 0)
            return {Kind::SeriesOver, {}};
    }

    // The clone is edited so the caller's document stays unchanged; VTIMEZONEs and other parts of
    // the calendar come along.
    IcalPointer calendar(icalcomponent_new_clone(document.calendar.get()));
    icalcomponent *copy = keepOnlyTodo(calendar.get(), document.todoIndex);
    if (!copy)
        return {Kind::Unknown, {}};
    // Every instance of these is removed before fresh ones are added, and libical's error
    // properties go as well, on the item and on the calendar, so the read-back below is not
    // refused for them.
    for (icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY,
             ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_RECURRENCEID_PROPERTY, ICAL_SEQUENCE_PROPERTY, ICAL_DTSTAMP_PROPERTY,
             ICAL_CREATED_PROPERTY, ICAL_LASTMODIFIED_PROPERTY, ICAL_XLICERROR_PROPERTY})
        removeAll(copy, kind);
    removeAll(calendar.get(), ICAL_XLICERROR_PROPERTY);
    icalcomponent_add_property(copy, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(copy, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    icalcomponent_add_property(copy, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(copy, icalproperty_new_created(utcTime(now)));
    icalcomponent_add_property(copy, icalproperty_new_lastmodified(utcTime(now)));
    // The lowered COUNT goes back into the copy's own RRULE; its other parts are unchanged.
    icalproperty_set_rrule(icalcomponent_get_first_property(copy, ICAL_RRULE_PROPERTY), rule);
    if (startProperty)
        setTime(icalcomponent_get_first_property(copy, ICAL_DTSTART_PROPERTY), next->time);
    if (dueProperty) {
        // The due keeps its distance from the start.
        const icaltimetype nextDue =
            startProperty ? icaltime_add(next->time, icaltime_subtract(due, start)) : next->time;
        setTime(icalcomponent_get_first_property(copy, ICAL_DUE_PROPERTY), nextDue);
    }

    // The caller owns the string this returns, hence the free once it is copied into the
    // QByteArray.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray result(text);
    std::free(text);
    // Reading the text back applies the checks any file gets, so Next is returned only for text
    // this program itself reads as an open to-do with the new uid.
    const IcalDocument written = readIcalDocument(result);
    if (written.kind != IcalDocument::Kind::Todo)
        return {Kind::Unknown, {}};
    const TodoItem item = readTodoItem(written);
    if (item.done || item.uid != uid)
        return {Kind::Unknown, {}};
    return {Kind::Next, result};
}

} // namespace zaz::ical
