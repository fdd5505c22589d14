#pragma once

#include <QtGlobal>

namespace zaz::vdir {

// Bounds on what reading one item may cost, whoever hands it to us (a file of the store,
// a server's answer). No to-do item comes near them, and within them libical reads an
// item in milliseconds; past them the item is refused.
struct IcalLimits {
    // The whole item. Its line count, values and parameters are bounded by it too, and
    // libical's cost per byte is bounded: the largest item parses in well under a second.
    static constexpr qsizetype largestItem = 4 * 1024 * 1024;
    // One content line, unfolded: room for a long description or a small attachment.
    static constexpr qsizetype longestLine = 1024 * 1024;
    // Components within components: a calendar, an item, an alarm need three; libical
    // frees and we check its tree recursively, so the depth must stay small.
    static constexpr int deepestNesting = 12;
    // Every time zone's changes from its start to the last year libical ever expands a
    // zone to: a zone that changes twice a year from 1601 has about 2,000.
    static constexpr int mostZoneChanges = 20'000;
    // Wall time for one item, past which it is refused whatever the bounds above allowed.
    static constexpr int budgetMs = 500;
};

} // namespace zaz::vdir
