#pragma once

#include <QByteArrayView>
#include <QJsonValue>

#include <optional>

// The value of `text` when it is one JSON value by the grammar of RFC 8259 with nothing
// but whitespace around it, read in one pass. Stricter than Qt's reader, which lets a
// few malformed texts through: no byte-order mark, no raw control characters in strings,
// no numbers such as ".5", "1." or "01", no number beyond the range of a double, no
// invalid UTF-8; nesting deeper than 512 levels is refused. Strings come back exactly as
// written (Qt's reader drops a U+FEFF at the start of a string); of repeated keys in an
// object the last one counts.
std::optional<QJsonValue> parseStrictJson(QByteArrayView text);
