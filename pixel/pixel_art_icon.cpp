/*
 * Places a pixel-art picture on a square transparent icon, either at its own size or enlarged by a
 * whole factor with nearest-neighbour sampling.
 */
#include "pixel/pixel_art_icon.h"

#include <QPainter>

#include <algorithm>

namespace zaz {

QImage centredOnSquare(int size, QImage picture)
{
    picture.setDevicePixelRatio(1);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // Source mode copies each pixel, alpha included, instead of blending it over the transparent
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return icon;
}

std::optional<QImage> crispIcon(int size, const QImage &picture)
{
    const int longest = std::max(picture.width(), picture.height());
    if (longest < 1)
        return std::nullopt;
    const int factor = size / longest;
    // For size 32: a 10-pixel picture gets factor 3 and 120 ≥ 96 passes; a 17-pixel one gets
    // factor 1 and 68 < 96 gives nothing.
    if (factor == 0 || 4 * factor * longest < 3 * size)
        return std::nullopt;
    return centredOnSquare(
        size, picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace zaz
