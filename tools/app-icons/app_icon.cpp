#include "tools/app-icons/app_icon.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace zaz {

namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect opaqueBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// `picture` copied pixel for pixel into the middle of a transparent square, whatever
// device pixel ratio it was read with (an "@2x" file name sets one).
QImage centredOnSquare(int size, QImage picture)
{
    picture.setDevicePixelRatio(1);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return icon;
}

// `picture` enlarged by a whole number of pixels per pixel so that its longest side fits
// and fills at least three quarters of `size`; nothing if no factor does.
std::optional<QImage> crispIcon(int size, const QImage &picture)
{
    const int longest = std::max(picture.width(), picture.height());
    const int factor = size / longest;
    if (factor == 0 || 4 * factor * longest < 3 * size)
        return std::nullopt;
    return centredOnSquare(
        size, picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace

QImage appIcon(int size, const IconArt &art)
{
    if (auto icon = crispIcon(size, art.mascot.copy(opaqueBounds(art.mascot))))
        return *icon;
    if (auto icon = crispIcon(size, art.face))
        return *icon;
    return centredOnSquare(size, art.face2x.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace zaz
