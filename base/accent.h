#pragma once

#include <QColor>

namespace zaz {

// The application's accent colour: the speech bubble's border and the focus display.
inline const QColor accent = QColor::fromRgbF(0.48f, 0.38f, 0.78f, 1.0f);

} // namespace zaz
