#pragma once

#include "reminders/ical/ical_document.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zaz::ical {

// What follows the occurrence a repeating to-do item stands for. Like todoman, a program
// completing one occurrence marks the item completed without its repeat rule and writes the
// rest of the series as a new item, due at the next occurrence; every other client then
// reads both as plain to-do items.
struct NextOccurrence {
    enum class Kind {
        NotRepeating, // no repeat rule, or no date for one to repeat
        SeriesOver,   // the occurrence was the last one
        Next,         // `text` is the new item
        Unknown,      // a rule we cannot follow, or none found within the search bound
    };
    Kind kind = Kind::NotRepeating;
    QByteArray text;
};

// Occurrences looked at when searching for the next one; a rule that yields none within
// them (excluded dates, say) is left alone.
inline constexpr int longestOccurrenceSearch = 1000;

// The new item for the rest of the series of `document`'s to-do (of kind Todo): a copy of it
// with identifier `uid`, open, its start and due moved to the next occurrence (the rule
// counted from the start, else from the due), and a rule COUNT lowered by the occurrences
// passed. Alarms and other properties stay; overrides of single occurrences do not.
NextOccurrence nextOccurrence(const IcalDocument &document, const QString &uid, const QDateTime &now);

} // namespace zaz::ical
