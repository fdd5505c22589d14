#pragma once

#include <QtGlobal>

namespace zaz::ical {

// Bounds on what reading one item may cost, whoever hands it to us (a file of the store,
// a server's answer). No to-do item comes near them, and within them libical reads any
// item in well under a second; past them the item is refused.
struct IcalLimits {
    // The whole item: room for a long description or a small attachment. libical reads
    // about 10 MB a second of short properties, less under load.
    static constexpr qsizetype largestItem = 2 * 1024 * 1024;
    // Properties libical makes of the item's lines: it copies a property, parameters
    // and all, for each value of a list (up to 500 values and 100 parameters a line), so
    // that 1 MB of lists took it minutes and gigabytes. Counted from commas and semicolons,
    // which is never less than what libical makes.
    static constexpr int mostPropertyCopies = 200'000;
    // Components within components: a calendar, an item, an alarm need three; libical
    // frees and we check its tree recursively, so the depth must stay small.
    static constexpr int deepestNesting = 12;
    // Every time zone's changes from its start to the last year libical ever expands a
    // zone to: a zone that changes twice a year from 1601 has about 2,000.
    static constexpr int mostZoneChanges = 20'000;
    // Wall time for one item, past which it is refused whatever the bounds above allowed.
    static constexpr int budgetMs = 2000;
};

} // namespace zaz::ical
