#pragma once

#include "data/stored_data.h"

#include <optional>

// Numbered states of the personal data for the crash test: state n has one note whose
// text names n, followed by a filler of a length and content that depend on n, so a
// file holding a mix of two states cannot pass for either.
inline zaz::StoredData crashState(int n)
{
    const QString filler = QString(n % 40 * 997, QChar(u'a' + n % 26));
    return zaz::StoredData{
        {zaz::Note(QUuid(), QStringLiteral("state %1 ").arg(n) + filler, zaz::DateTime{double(n)})}, {}, {}};
}

// The number of a state, or nothing when `data` is not exactly one of them.
inline std::optional<int> crashStateNumber(const zaz::StoredData &data)
{
    if (data.notes.size() != 1)
        return std::nullopt;
    const int n = int(data.notes.first().updated.sinceReferenceDate);
    return data == crashState(n) ? std::optional(n) : std::nullopt;
}
