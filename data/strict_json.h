#pragma once

#include <QByteArrayView>

// Whether `text` is one JSON value by the grammar of RFC 8259, with nothing but
// whitespace around it: no byte-order mark, no raw control characters in strings, no
// numbers such as ".5", "1." or "01". Nesting deeper than 512 levels is refused.
// UTF-8 validity and the meaning of values are left to the parser that follows.
bool isStrictJson(QByteArrayView text);
