/*
 * Integer pixel-art scaling, centred on whole device pixels, with a proportional fallback.
 */
#include "companion/pixel_art_fit.h"

#include <algorithm>
#include <cmath>

namespace zaz {

QRectF pixelArtRect(QSizeF viewSize, qreal devicePixelRatio, QSize imageSize)
{
    if (imageSize.isEmpty() || viewSize.isEmpty() || devicePixelRatio <= 0)
        return QRectF();
    const QSizeF device = viewSize * devicePixelRatio;
    // Example: a 100×100 view at ratio 2 is 200×200 device pixels; a 64×48 image gives min(3.125,
    // 4.17) floored to 3, drawn 192×144 at (4, 28), i.e. 96×72 points at (2, 14).
    const qreal scale = std::floor(std::min(device.width() / imageSize.width(), device.height() / imageSize.height()));
    if (scale < 1) {
        const QSizeF fitted = QSizeF(imageSize).scaled(viewSize, Qt::KeepAspectRatio);
        return QRectF(
            QPointF((viewSize.width() - fitted.width()) / 2, (viewSize.height() - fitted.height()) / 2), fitted);
    }
    const QSizeF drawn = QSizeF(imageSize) * scale;
    const QPointF offset(
        std::floor((device.width() - drawn.width()) / 2), std::floor((device.height() - drawn.height()) / 2));
    return QRectF(offset / devicePixelRatio, drawn / devicePixelRatio);
}

} // namespace zaz
