#pragma once

#include <QDeadlineTimer>

struct icalcomponent_impl;
using icalcomponent = struct icalcomponent_impl;

namespace zaz::ical {

// Whether libical can convert times in every time zone that `calendar` defines within
// the reading limits. libical expands a zone's rules from its start up to the year it
// converts, without a bound, each time a time in that zone is read; a rule that recurs
// every minute since 1601 never finishes. So a zone qualifies only when its rules recur
// yearly (as every real zone's do) and all of them, expanded to the last year libical
// ever reaches, give no more than a bounded number of changes before `deadline`.
bool zoneRulesAreBounded(icalcomponent *calendar, const QDeadlineTimer &deadline);

} // namespace zaz::ical
