/*
 * Tries the sources in order: first the cropped mascot, then the 1× face, taking the first that
 * crispIcon accepts. Otherwise it scales the 2× face smoothly to fit and centres it on the square.
 */
#include "tools/app-icons/app_icon.h"

#include "pixel/pixel_art_icon.h"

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

} // namespace

QImage appIcon(int size, const IconArt &art)
{
    // Cropping first keeps the mascot's transparent margin from counting against how large it can
    // be enlarged.
    if (auto icon = crispIcon(size, art.mascot.copy(opaqueBounds(art.mascot))))
        return *icon;
    if (auto icon = crispIcon(size, art.face))
        return *icon;
    return centredOnSquare(size, art.face2x.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace zaz
