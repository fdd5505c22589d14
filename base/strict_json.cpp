#include "base/strict_json.h"

#include "base/utf8_sequence.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

constexpr int maxDepth = 512;

// Bytes are looked at eight at a time, as one word, where a byte is flagged by its top bit.
constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highs = 0x8080808080808080;
// The bytes below `n` (at most 0x80) flagged. Only flags above the lowest may be wrong,
// set by a borrow from the byte below, so the lowest one always marks a true match.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned n)
{
    return (word - ones * n) & ~word & highs;
}
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    return bytesBelow(word ^ (ones * static_cast<unsigned char>(c)), 1);
}

// How many bytes of a word come before the first that `flags` marks; on a machine that
// orders a word's bytes otherwise, none (the caller then looks at each byte).
int leadingPlainBytes(std::uint64_t flags)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(flags) / 8;
    return 0;
}

// Writes eight bytes below 0x80 as eight UTF-16 units (bytes beyond may be written wrongly,
// to be written again).
void widenAscii(const unsigned char *in, char16_t *out)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        // Four bytes spread over the four 16-bit lanes of a word.
        const auto spread = [](std::uint64_t half) {
            half = (half | half << 16) & 0x0000FFFF0000FFFF;
            return (half | half << 8) & 0x00FF00FF00FF00FF;
        };
        const std::uint64_t low = spread(word & 0xFFFFFFFF);
        const std::uint64_t high = spread(word >> 32);
        std::memcpy(out, &low, sizeof low);
        std::memcpy(out + 4, &high, sizeof high);
    } else {
        std::copy(in, in + 8, out);
    }
}

// The first byte from `p` on that needs a second look inside a string: a quote, a
// backslash or a control character; `end` when there is none. Most of a long text goes
// by a word at a time.
const char *findStringSpecial(const char *p, const char *end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t flags = bytesBelow(word, 0x20) | bytesEqual(word, '"') | bytesEqual(word, '\\')) {
            p += leadingPlainBytes(flags);
            break;
        }
        p += 8;
    }
    while (p != end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
        ++p;
    return p;
}

class Parser {
public:
    explicit Parser(QByteArrayView text) : p(text.data()), end(text.data() + text.size()) { }

    std::optional<JsonNode> document()
    {
        JsonNode result;
        skipSpace();
        if (!value(0, result))
            return std::nullopt;
        skipSpace();
        if (p != end)
            return std::nullopt;
        return result;
    }

private:
    const char *p;
    const char *end;
    // Every key read so far: the objects of a list repeat the same few keys, which then
    // share one string instead of each holding a copy.
    QSet<QString> m_keys;

    bool atEnd() const { return p == end; }
    char peek() const { return atEnd() ? '\0' : *p; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void skipSpace()
    {
        while (!atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char *word)
    {
        for (; *word; ++word, ++p)
            if (atEnd() || *p != *word)
                return false;
        return true;
    }

    bool value(int depth, JsonNode &out)
    {
        switch (peek()) {
        case '{':
            return depth < maxDepth && object(depth + 1, out);
        case '[':
            return depth < maxDepth && array(depth + 1, out);
        case '"': {
            QString text;
            if (!string(text))
                return false;
            out.value = std::move(text);
            return true;
        }
        case 't':
            out.value = true;
            return literal("true");
        case 'f':
            out.value = false;
            return literal("false");
        case 'n':
            out.value = nullptr;
            return literal("null");
        default:
            return number(out);
        }
    }

    bool object(int depth, JsonNode &out)
    {
        ++p; // '{'
        JsonNode::Object members;
        skipSpace();
        if (peek() != '}') {
            for (;;) {
                skipSpace();
                QString key;
                if (peek() != '"' || !string(key))
                    return false;
                key = *m_keys.insert(std::move(key));
                skipSpace();
                if (peek() != ':')
                    return false;
                ++p;
                skipSpace();
                JsonNode member;
                if (!value(depth, member))
                    return false;
                members.push_back({std::move(key), std::move(member)});
                skipSpace();
                if (peek() == '}')
                    break;
                if (peek() != ',')
                    return false;
                ++p;
            }
        }
        ++p; // '}'
        sortByKey(members);
        out.value = std::move(members);
        return true;
    }

    // The sort is stable, so of repeated keys the last one written ends its run and stays.
    static void sortByKey(JsonNode::Object &members)
    {
        const auto byKey = [](const auto &a, const auto &b) { return a.key < b.key; };
        if (!std::is_sorted(members.begin(), members.end(), byKey))
            std::stable_sort(members.begin(), members.end(), byKey);
        const auto lastOfRun =
            std::unique(members.rbegin(), members.rend(), [](const auto &a, const auto &b) { return a.key == b.key; });
        members.erase(members.begin(), lastOfRun.base());
    }

    bool array(int depth, JsonNode &out)
    {
        ++p; // '['
        JsonNode::Array elements;
        skipSpace();
        if (peek() != ']') {
            for (;;) {
                skipSpace();
                JsonNode element;
                if (!value(depth, element))
                    return false;
                elements.push_back(std::move(element));
                skipSpace();
                if (peek() == ']')
                    break;
                if (peek() != ',')
                    return false;
                ++p;
            }
        }
        ++p; // ']'
        out.value = std::move(elements);
        return true;
    }

    // From the opening quote to just past the closing one. The extent and the escapes are
    // checked first; the text is then decoded once, straight into its string.
    bool string(QString &out)
    {
        ++p; // opening quote
        const char *const start = p;
        for (;;) {
            p = findStringSpecial(p, end);
            if (atEnd())
                return false;
            const auto c = static_cast<unsigned char>(*p++);
            if (c == '"')
                break;
            if (c < 0x20 || !escape())
                return false;
        }
        return decode(QByteArrayView(start, p - 1), out);
    }

    bool escape()
    {
        if (atEnd())
            return false;
        const char c = *p++;
        if (c == 'u') {
            for (int i = 0; i < 4; ++i, ++p)
                if (atEnd() || hexValue(*p) < 0)
                    return false;
            return true;
        }
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    // The body of a string, whose escapes string() has checked, into `out`; false when it
    // is not well-formed UTF-8. No byte gives more than one UTF-16 unit (a four-byte
    // sequence gives two), so a buffer of as many units is never outgrown, and while eight
    // bytes are left there is room for eight units. A \u escape gives its UTF-16 unit as
    // it is, paired or not, as Qt's reader does; a U+FEFF at the start stays.
    static bool decode(QByteArrayView text, QString &out)
    {
        out = QString(text.size(), Qt::Uninitialized);
        char16_t *const first = reinterpret_cast<char16_t *>(out.data());
        char16_t *written = first;
        const auto *in = reinterpret_cast<const unsigned char *>(text.data());
        const auto *const stop = in + text.size();
        while (in != stop) {
            if (stop - in >= 8) {
                // Eight units are written, as many as are plain ASCII are kept.
                std::uint64_t word;
                std::memcpy(&word, in, sizeof word);
                const std::uint64_t flags = (word & highs) | bytesEqual(word, '\\');
                widenAscii(in, written);
                const int plain = flags == 0 ? 8 : leadingPlainBytes(flags);
                in += plain;
                written += plain;
                if (plain == 8)
                    continue;
            }
            if (*in == '\\') {
                *written++ = unescaped(in);
            } else if (*in < 0x80) {
                *written++ = *in++;
            } else {
                // Text in a non-Latin script is mostly multi-byte sequences in a row.
                do {
                    if (!zaz::utf8::decodeSequence(in, stop, written))
                        return false;
                } while (in != stop && *in >= 0x80);
            }
        }
        out.truncate(written - first);
        return true;
    }

    // The unit the escape at `in` stands for; moves `in` past it.
    static char16_t unescaped(const unsigned char *&in)
    {
        const char c = in[1];
        in += 2;
        switch (c) {
        case 'b':
            return u'\b';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'u':
            in += 4;
            return char16_t(hexValue(char(in[-4])) << 12 | hexValue(char(in[-3])) << 8 | hexValue(char(in[-2])) << 4 |
                hexValue(char(in[-1])));
        default:
            return char16_t(c); // '"', '\\' or '/'
        }
    }

    bool digits()
    {
        if (!isDigit(peek()))
            return false;
        while (isDigit(peek()))
            ++p;
        return true;
    }

    bool number(JsonNode &out)
    {
        const char *const start = p;
        if (peek() == '-')
            ++p;
        if (peek() == '0')
            ++p;
        else if (!digits())
            return false;
        if (peek() == '.') {
            ++p;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p;
            if (peek() == '+' || peek() == '-')
                ++p;
            if (!digits())
                return false;
        }
        // Too large for a double, or so small that it would read as zero: refused.
        double number = 0;
        const auto [stop, error] = std::from_chars(start, p, number);
        if (error != std::errc() || stop != p)
            return false;
        out.value = number;
        return true;
    }
};

QJsonValue toQt(JsonNode &&node)
{
    return std::visit(
        [](auto &&value) -> QJsonValue {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return QJsonValue::Null;
            } else if constexpr (std::is_same_v<T, JsonNode::Array>) {
                QJsonArray array;
                for (JsonNode &element : value)
                    array.append(toQt(std::move(element)));
                return array;
            } else if constexpr (std::is_same_v<T, JsonNode::Object>) {
                // QJsonObject keeps its keys sorted and moves every greater key up to insert
                // one; the members come sorted, so each goes in at the end.
                QJsonObject object;
                for (auto &[key, member] : value)
                    object.insert(key, toQt(std::move(member)));
                return object;
            } else {
                return QJsonValue(std::move(value));
            }
        },
        std::move(node.value));
}

} // namespace

const JsonNode *JsonNode::member(QLatin1StringView key) const
{
    const Object *members = as<Object>();
    if (!members)
        return nullptr;
    const auto found = std::lower_bound(members->begin(), members->end(), key,
        [](const auto &member, QLatin1StringView wanted) { return member.key < wanted; });
    return found != members->end() && found->key == key ? &found->value : nullptr;
}

JsonNode *JsonNode::member(QLatin1StringView key)
{
    return const_cast<JsonNode *>(std::as_const(*this).member(key));
}

std::optional<JsonNode> readStrictJson(QByteArrayView text)
{
    return Parser(text).document();
}

std::optional<QJsonValue> parseStrictJson(QByteArrayView text)
{
    std::optional<JsonNode> node = readStrictJson(text);
    if (!node)
        return std::nullopt;
    return toQt(std::move(*node));
}
