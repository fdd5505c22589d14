/*
 * Parses hex colour texts and implements per-channel arithmetic. The text constructor drops a
 * leading '#' and doubles each character of a three-character text ("f0a" becomes "ff00aa"). It
 * then scans a hex number and keeps its low 24 bits. mix and mul compute in double and clamp
 * through clampChannel, which truncates.
 */
#include "pixel/rgb.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace zaz {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QStringList graphemes(const QString &text)
{
    QStringList out;
    // Splits by grapheme, so a base letter with a combining mark counts as one character in the
    // length-three test.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 once the text is exhausted, which ends the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        out << text.sliced(start, end - start);
        start = end;
    }
    return out;
}

// Reads an unsigned 64-bit hexadecimal number the way a text scanner does: leading white
// space skipped, an optional 0x/0X, then as many hex digits as follow. No digit gives 0;
// overflow gives all ones.
std::uint64_t scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // "0x" counts as a prefix only when a digit follows; otherwise the "0" is the number.
    if (i + 2 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') &&
        hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        // Checked before the shift: a value above max >> 4 would lose its top bits. Once set, the
        // result is all ones whatever digits follow.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

std::uint8_t clampChannel(double v)
{
    if (!(v > 0.0))
        return 0; // negative and NaN
    if (v >= 255.0)
        return 255;
    // Truncates: 127.9 gives 127.
    return static_cast<std::uint8_t>(v);
}

RGB::RGB(std::string_view hex)
{
    QString text = QString::fromUtf8(hex.data(), static_cast<qsizetype>(hex.size()));
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    if (const QStringList chars = graphemes(text); chars.size() == 3) {
        text.clear();
        for (const QString &c : chars)
            text += c + c;
    }
    // Text with no hex digits gives 0, black; an overflowing text gives all ones, white.
    // "#1234567" gives 0x23, 0x45, 0x67.
    const std::uint64_t value = scanHex(text);
    r = static_cast<std::uint8_t>((value >> 16) & 0xff);
    g = static_cast<std::uint8_t>((value >> 8) & 0xff);
    b = static_cast<std::uint8_t>(value & 0xff);
}

RGB RGB::mix(RGB other, double t) const
{
    // NaN fails the test and becomes 0.
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    // Linear blend: from 100 towards 200 with t = 0.25 gives 125.
    auto blend = [t](std::uint8_t a, std::uint8_t b) { return clampChannel(double(a) + t * (double(b) - double(a))); };
    RGB out;
    out.r = blend(r, other.r);
    out.g = blend(g, other.g);
    out.b = blend(b, other.b);
    return out;
}

RGB RGB::mul(double f) const
{
    RGB out;
    out.r = clampChannel(f * double(r));
    out.g = clampChannel(f * double(g));
    out.b = clampChannel(f * double(b));
    return out;
}

} // namespace zaz
