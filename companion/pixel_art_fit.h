#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace zaz {

// Where to draw pixel art of `imageSize` pixels in a view of `viewSize` points shown at
// `devicePixelRatio` device pixels per point, in the view's point coordinates: the largest
// whole number of device pixels per art pixel that fits, centred on a whole device pixel,
// so every art pixel becomes an even square. Only when not even one device pixel per art
// pixel fits does it fall back to a proportional fit. Empty for an empty image.
QRectF pixelArtRect(QSizeF viewSize, qreal devicePixelRatio, QSize imageSize);

} // namespace zaz
