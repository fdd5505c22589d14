#pragma once

#include <QDateTime>

namespace zaz {

// A point in time as seconds, with fraction, since 2001-01-01 00:00:00 UTC (negative
// before it). Stored files carry dates in exactly this form, so it is kept as the double
// itself: a date read from a file is written back to the bit.
struct DateTime {
    double sinceReferenceDate = 0;

    static DateTime now();
    static DateTime fromQDateTime(const QDateTime &time);
    // Millisecond precision, the finest a QDateTime holds.
    QDateTime toQDateTime() const;

    friend bool operator==(DateTime, DateTime) = default;
};

} // namespace zaz
