#pragma once

#include <QString>
#include <QtGlobal>

namespace zaz {

// The factor every focus length is multiplied by, so that a whole countdown can be run
// through in seconds: RUVOVE_FOCUS_SCALE as focusScaleFrom reads it, read on first use
// and kept for the rest of the run.
double focusScale();

// A text as a scale: the whole text must be one floating-point number in the C locale
// (no blank before or after, whatever the user's locale). An absent, empty or malformed
// text gives 1.0, and so does a number that would make a length that is not finite or
// does not fit in 64 bits. Zero and negative numbers are kept: the floor takes over.
double focusScaleFrom(const char *text);

// The length in seconds of a countdown of `baseSeconds`: the product with the scale,
// truncated toward zero, but never less than 5 seconds.
qint64 focusLength(qint64 baseSeconds, double scale);

// Whether the program should start a countdown by itself shortly after launch:
// RUVOVE_AUTOSTART_FOCUS set to exactly "1".
bool focusAutoStart();
bool focusAutoStartFrom(const char *text);

// The setting that says whether the end of a countdown is sounded (a boolean, true when
// unset).
inline const QString focusEndSoundKey = QStringLiteral("focusEndSound");

// Minutes and seconds, each at least two digits: "25:00", "00:05", "100:00".
QString focusClockText(qint64 seconds);

} // namespace zaz
