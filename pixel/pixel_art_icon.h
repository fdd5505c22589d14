#pragma once

#include <QImage>

#include <optional>

namespace zaz {

// `picture` copied pixel for pixel into the middle of a transparent `size` × `size`
// square, whatever device pixel ratio it was read with (an "@2x" file name sets one).
QImage centredOnSquare(int size, QImage picture);

// Pixel art stays crisp only when every source pixel becomes a whole square of pixels:
// `picture` enlarged by the largest whole factor whose longest side fits `size` and fills
// at least three quarters of it, centred on a transparent square; nothing if no factor does.
std::optional<QImage> crispIcon(int size, const QImage &picture);

} // namespace zaz
