#pragma once

#include <QDateTime>
#include <QString>

namespace zaz {

// Time-of-day vocabulary behind the daily greeting. Pure functions of a point in time;
// the hour is always the local hour (0–23) of the user's calendar and time zone.
// Every function takes the moment explicitly so callers and tests can fix the clock.
namespace CompanionClock {

int hour(const QDateTime &at = QDateTime::currentDateTime());
// Greeting text of the hour band the moment falls in.
QString greeting(const QDateTime &at = QDateTime::currentDateTime());
// Animation name of the moment's hour; the afternoon splits 14/16 "day", 15 "snack".
QString motion(const QDateTime &at = QDateTime::currentDateTime());
// The local calendar day as "yyyy-MM-dd"; stored to greet once a day.
QString dayKey(const QDateTime &at = QDateTime::currentDateTime());

} // namespace CompanionClock

} // namespace zaz
