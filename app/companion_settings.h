#pragma once

#include <QString>

namespace zaz {

// The companion's settings that the status menu changes and the launch applies.
inline const QString companionPinnedKey = QStringLiteral("companionPinned");
inline const QString characterSizeKey = QStringLiteral("characterSize");

} // namespace zaz
