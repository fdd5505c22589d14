#include "companion/companion_clock.h"

namespace zaz {

namespace CompanionClock {

namespace {

struct HourBand {
    int first; // both ends included
    int last;
    const char16_t *greeting;
    const char *motion;
};

constexpr const char16_t *afternoon = u"午後もぼちぼちいこう。";

// The afternoon greets alike from 14 to 16 but has a snack at 15.
constexpr HourBand bands[] = {
    {5, 9, u"おはよう。今日もひとつずつ。", "morning"},
    {10, 11, u"こんにちは。調子はどう？", "day"},
    {12, 13, u"お昼だよ。ちゃんと食べた？", "lunch"},
    {14, 14, afternoon, "day"},
    {15, 15, afternoon, "snack"},
    {16, 16, afternoon, "day"},
    {17, 19, u"夕方だね。今日はどこまで？", "evening"},
};
// Every hour outside the bands above: 20 to 23 and 0 to 4.
constexpr HourBand lateNight = {20, 4, u"夜だね。無理しないでね。", "night"};

const HourBand &bandOf(const QDateTime &at)
{
    const int h = hour(at);
    for (const HourBand &band : bands) {
        if (h >= band.first && h <= band.last)
            return band;
    }
    return lateNight;
}

} // namespace

int hour(const QDateTime &at)
{
    return at.toLocalTime().time().hour();
}

QString greeting(const QDateTime &at)
{
    return QString::fromUtf16(bandOf(at).greeting);
}

QString motion(const QDateTime &at)
{
    return QString::fromLatin1(bandOf(at).motion);
}

QString dayKey(const QDateTime &at)
{
    // Gregorian, ASCII digits: the key is stored and compared, so it must not change
    // with the user's locale.
    return at.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace CompanionClock

} // namespace zaz
