#pragma once

#include <QImage>

namespace zaz {

// The pictures an application icon is drawn from: the whole mascot and its face at
// one and two device pixels per point.
struct IconArt {
    QImage mascot;
    QImage face;
    QImage face2x;
};

// The sizes the icon theme holds the application icon at.
inline constexpr int appIconSizes[] = {ZAZ_APP_ICON_SIZES};

// The application icon at `size` × `size` pixels, on a transparent square. Pixel art stays
// crisp only when every source pixel becomes a whole square of pixels, so the icon shows
// the mascot (without its transparent margin) enlarged by the largest whole factor that
// fits, if that fills at least three quarters of the icon; else the face the same way;
// only where neither does is the face scaled smoothly to the full size.
QImage appIcon(int size, const IconArt &art);

} // namespace zaz
