/*
 * Builds compact JSON text in a byte array, one token per call. `m_needsComma` carries the state
 * between calls: each value and closing bracket sets it, each opening bracket and key clears it,
 * and `separate` puts a comma before the next token while it is set, so callers only issue begin,
 * key, value and end in document order. Strings go out as UTF-8, escaping what JSON requires plus
 * lone surrogates and the byte order mark. A number that is not finite marks the writer failed,
 * and `take` then gives nothing.
 */
#include "data/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zaz {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(QByteArray &out, char16_t unit)
{
    const char escape[] = {'\\', 'u', hexDigits[unit >> 12], hexDigits[(unit >> 8) & 0xf], hexDigits[(unit >> 4) & 0xf],
        hexDigits[unit & 0xf]};
    out.append(escape, sizeof escape);
}

// Appends one ASCII unit, escaped where JSON requires it.
void appendAscii(QByteArray &out, char16_t unit)
{
    switch (unit) {
    case u'"':
        out.append("\\\"");
        return;
    case u'\\':
        out.append("\\\\");
        return;
    case u'\b':
        out.append("\\b");
        return;
    case u'\f':
        out.append("\\f");
        return;
    case u'\n':
        out.append("\\n");
        return;
    case u'\r':
        out.append("\\r");
        return;
    case u'\t':
        out.append("\\t");
        return;
    default:
        if (unit < 0x20)
            appendUnicodeEscape(out, unit);
        else
            out.append(char(unit));
    }
}

void appendUtf8(QByteArray &out, char32_t codePoint)
{
    std::array<char, 4> bytes{};
    qsizetype length = 0;
    // Only code points from 0x80 up arrive here, so the two-byte form covers 0x80 to 0x7ff: U+00E9
    // gives 0xC3 0xA9.
    if (codePoint < 0x800) {
        bytes = {char(0xc0 | (codePoint >> 6)), char(0x80 | (codePoint & 0x3f))};
        length = 2;
    } else if (codePoint < 0x10000) {
        bytes = {
            char(0xe0 | (codePoint >> 12)), char(0x80 | ((codePoint >> 6) & 0x3f)), char(0x80 | (codePoint & 0x3f))};
        length = 3;
    } else {
        bytes = {char(0xf0 | (codePoint >> 18)), char(0x80 | ((codePoint >> 12) & 0x3f)),
            char(0x80 | ((codePoint >> 6) & 0x3f)), char(0x80 | (codePoint & 0x3f))};
        length = 4;
    }
    out.append(bytes.data(), length);
}

// Escaped because Qt's reader, which older versions use, drops it at the start of a string.
constexpr char16_t byteOrderMark = 0xFEFF;

void appendString(QByteArray &out, QStringView text)
{
    out.append('"');
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in != end) {
        const char16_t unit = *in++;
        if (unit < 0x80) {
            appendAscii(out, unit);
        } else if (QChar::isHighSurrogate(unit) && in != end && QChar::isLowSurrogate(*in)) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, *in++));
        } else if (QChar::isSurrogate(unit) || unit == byteOrderMark) {
            appendUnicodeEscape(out, unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    out.append('"');
}

// Within this range every integral double converts to an integer exactly.
constexpr double integerLimit = 0x1p63;

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize)
{
    // Only a hint: the array still grows past it when the text is longer.
    m_out.reserve(expectedSize);
}

void JsonWriter::separate()
{
    if (m_needsComma)
        m_out.append(',');
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    // The first member after an opening bracket needs no comma.
    m_needsComma = false;
}

void JsonWriter::endObject()
{
    m_out.append('}');
    m_needsComma = true;
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_needsComma = false;
}

void JsonWriter::endArray()
{
    m_out.append(']');
    m_needsComma = true;
}

void JsonWriter::key(QLatin1StringView name)
{
    separate();
    // Keys are this program's own ASCII names: nothing to escape.
    m_out.append('"').append(name).append("\":");
    // The value that follows a key takes no comma, since the key clears the flag.
    m_needsComma = false;
}

void JsonWriter::value(QStringView text)
{
    separate();
    appendString(m_out, text);
    m_needsComma = true;
}

void JsonWriter::value(double number)
{
    separate();
    m_needsComma = true;
    if (!std::isfinite(number)) {
        // Nothing is appended, since JSON has no form for infinity or NaN; `take` then refuses the
        // whole text.
        m_failed = true;
        return;
    }
    std::array<char, 32> digits{};
    // The shortest text that reads back to the same double; an integral value is written
    // as an integer, as older versions wrote it, and -0 keeps its sign.
    const bool negativeZero = number == 0 && std::signbit(number);
    // 3.0 goes out as 3, 0.5 as 0.5, and -0.0 through the double path as -0; 1e20, being at least
    // 2^63, also takes the double path and is written as 1e+20.
    const bool integral = number == std::trunc(number) && std::abs(number) < integerLimit && !negativeZero;
    const std::to_chars_result written = integral
        ? std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<long long>(number))
        : std::to_chars(digits.data(), digits.data() + digits.size(), number);
    m_out.append(digits.data(), written.ptr - digits.data());
}

void JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    m_needsComma = true;
}

std::optional<QByteArray> JsonWriter::take() &&
{
    // One failed number makes the whole text unusable, so none of it is returned.
    if (m_failed)
        return std::nullopt;
    return std::move(m_out);
}

} // namespace zaz
