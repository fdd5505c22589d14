#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// A JSON value as the strict reader gives it: each string is the one QString it was
// decoded into, so a reader can move it into its records. (Qt's QJsonValue copies a
// string into its own storage when it is made, again when it joins an object, and once
// more when it is read back: three copies of every text of a large memo.)
struct JsonMember;
struct JsonNode {
    using Array = std::vector<JsonNode>;
    // Sorted by key; of repeated keys only the last one written is kept.
    using Object = std::vector<JsonMember>;

    std::variant<std::nullptr_t, bool, double, QString, Array, Object> value;

    template <typename T> T *as() { return std::get_if<T>(&value); }
    template <typename T> const T *as() const { return std::get_if<T>(&value); }
    // The member named `key`, or nothing when this is not an object or has no such member.
    JsonNode *member(QLatin1StringView key);
    const JsonNode *member(QLatin1StringView key) const;
};

struct JsonMember {
    QString key;
    JsonNode value;
};

// The value of `text` when it is one JSON value by the grammar of RFC 8259 with nothing
// but whitespace around it, read in one pass. Stricter than Qt's reader, which lets a
// few malformed texts through: no byte-order mark, no raw control characters in strings,
// no numbers such as ".5", "1." or "01", no number beyond the range of a double, no
// invalid UTF-8; nesting deeper than 512 levels is refused. Strings come back exactly as
// written (Qt's reader drops a U+FEFF at the start of a string); of repeated keys in an
// object the last one counts.
std::optional<JsonNode> readStrictJson(QByteArrayView text);
// The same, as Qt's JSON value.
std::optional<QJsonValue> parseStrictJson(QByteArrayView text);
