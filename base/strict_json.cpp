#include "base/strict_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

constexpr int maxDepth = 512;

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
    // Each string stands alone (a sequence cut short by the closing quote is invalid) and
    // keeps a U+FEFF at its start. Its error flag, once set, stays set.
    QStringDecoder m_utf8{
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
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

    // From the opening quote to just past the closing one: the extent and the escapes are
    // checked first, then the bytes are decoded in one go and the escapes, which decode
    // as themselves, are replaced in place.
    bool string(QString &out)
    {
        ++p; // opening quote
        const char *const start = p;
        bool escaped = false;
        for (;;) {
            skipPlainBytes();
            if (atEnd())
                return false;
            const auto c = static_cast<unsigned char>(*p++);
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape())
                    return false;
                escaped = true;
            }
        }
        out = m_utf8(QByteArrayView(start, p - 1));
        if (m_utf8.hasError())
            return false;
        if (escaped)
            unescape(out);
        return true;
    }

    // Skips whole words of eight bytes none of which is a quote, a backslash or a control
    // character; most of a long text goes by this way.
    void skipPlainBytes()
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        const auto anyBelow = [](std::uint64_t word, std::uint64_t n) { return (word - ones * n) & ~word & highs; };
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (anyBelow(word, 0x20) | anyBelow(word ^ (ones * '"'), 1) | anyBelow(word ^ (ones * '\\'), 1))
                return;
            p += 8;
        }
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

    // Replaces the escapes, which escape() has checked, by what they stand for. A \u
    // escape gives its UTF-16 unit as it is, paired or not, as Qt's reader does.
    static void unescape(QString &text)
    {
        QChar *const first = text.data();
        const QChar *in = first;
        const QChar *const stop = first + text.size();
        QChar *out = first;
        const auto hex = [](QChar c) { return hexValue(char(c.unicode())); };
        while (in != stop) {
            const qsizetype plain = QStringView(in, stop).indexOf(u'\\');
            const QChar *const slash = plain < 0 ? stop : in + plain;
            out = std::copy(in, slash, out);
            in = slash;
            if (in == stop)
                break;
            const char16_t c = in[1].unicode();
            in += 2;
            switch (c) {
            case u'b':
                *out++ = u'\b';
                break;
            case u'f':
                *out++ = u'\f';
                break;
            case u'n':
                *out++ = u'\n';
                break;
            case u'r':
                *out++ = u'\r';
                break;
            case u't':
                *out++ = u'\t';
                break;
            case u'u':
                *out++ = QChar(char16_t(hex(in[0]) << 12 | hex(in[1]) << 8 | hex(in[2]) << 4 | hex(in[3])));
                in += 4;
                break;
            default:
                *out++ = QChar(c);
                break; // '"', '\\' or '/'
            }
        }
        text.truncate(out - first);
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
