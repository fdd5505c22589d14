#include "dashboard/focus/focus_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string_view>
#ifdef __APPLE__
#include <xlocale.h>
#endif

namespace zaz {

namespace {

constexpr qint64 shortestLength = 5;
// The longest preset; a scale is checked against it, so every preset fits.
constexpr double longestBase = 3000;
// 2^63: the first value a signed 64-bit integer cannot hold.
constexpr double int64Limit = 9223372036854775808.0;

bool fitsInt64(double value)
{
    return std::isfinite(value) && value > -int64Limit && value < int64Limit;
}

// The number in `text` read in the C locale, or nothing unless the whole text is one.
std::optional<double> parseCNumber(const char *text)
{
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text)))
        return std::nullopt;
    // The application sets the user's locale, whose decimal mark may be a comma.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(text, &end, cLocale);
    if (end == text || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

double focusScaleFrom(const char *text)
{
    const std::optional<double> scale = parseCNumber(text);
    if (!scale || !fitsInt64(*scale * longestBase))
        return 1.0;
    return *scale;
}

double focusScale()
{
    static const double scale = focusScaleFrom(std::getenv("RUVOVE_FOCUS_SCALE"));
    return scale;
}

qint64 focusLength(qint64 baseSeconds, double scale)
{
    const double product = std::trunc(static_cast<double>(baseSeconds) * scale);
    if (!fitsInt64(product))
        return baseSeconds;
    return std::max(shortestLength, static_cast<qint64>(product));
}

bool focusAutoStartFrom(const char *text)
{
    return text && std::string_view(text) == "1";
}

bool focusAutoStart()
{
    return focusAutoStartFrom(std::getenv("RUVOVE_AUTOSTART_FOCUS"));
}

QString focusClockText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace zaz
