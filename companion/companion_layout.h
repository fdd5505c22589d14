#pragma once

#include "widgets/speech_bubble_metrics.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

namespace zaz {

// Geometry of the companion window, in logical pixels with Qt's origin at the top left.
// The character stands at the bottom right of the window; the band above it is reserved
// for the speech bubble.
namespace CompanionLayout {

// The widest bubble is the narrowest window.
inline constexpr int bubbleMaxWidth = SpeechBubbleMetrics::maxWidth;
// The tallest bubble is the height of the band above the character.
inline constexpr int bubbleMaxHeight = SpeechBubbleMetrics::maxHeight;
// Space between the character's top and the bubble's bottom.
inline constexpr int gap = 0;
// Margins of the resting window from the right and bottom edges of the screen; a window
// put at another edge keeps the same margin there (left as right, top as bottom).
inline constexpr int rightMargin = 16;
inline constexpr int bottomMargin = 12;
// How far beyond the right edge the hidden window waits.
inline constexpr int hiddenOffset = 8;
// A window dropped this close to its margin from an edge goes flush with it.
inline constexpr int snapDistance = 24;

inline QSize contentSize(QSize character)
{
    return {qMax(character.width(), bubbleMaxWidth), character.height() + gap + bubbleMaxHeight};
}

inline QRect characterFrame(QSize character)
{
    const QSize content = contentSize(character);
    return {QPoint(content.width() - character.width(), content.height() - character.height()), character};
}

// Just above the character; a bubble narrower than the character is centred over it, a
// wider one is flush with the window's right edge. An odd leftover pixel goes to the left.
inline QRect bubbleFrame(QSize character, QSize bubble)
{
    const QSize content = contentSize(character);
    const int x = content.width() - bubble.width() - (character.width() - qMin(bubble.width(), character.width())) / 2;
    const int bottom = content.height() - character.height() - gap;
    return {QPoint(x, bottom - bubble.height()), bubble};
}

// Where the window rests: 16 px in from the right edge, 12 px above the bottom edge.
inline QPoint restingOrigin(const QRect &screen, QSize window)
{
    return {screen.x() + screen.width() - window.width() - rightMargin,
        screen.y() + screen.height() - window.height() - bottomMargin};
}

// Where the window waits before sliding in: just beyond the right edge, at resting height.
inline QPoint hiddenOrigin(const QRect &screen, QSize window)
{
    return {screen.x() + screen.width() + hiddenOffset, restingOrigin(screen, window).y()};
}

// Where a window dropped at `window` rests on a screen whose usable area is `area`: wholly
// inside it, and at the margin from each edge it comes within snapDistance of (two edges
// make a corner).
QPoint snappedOrigin(const QRect &window, const QRect &area);

// Where a window resting at `window` waits before sliding in and after sliding out: just
// beyond the nearest edge of `area`, counted from the margins, so that a window in the
// bottom-right corner slides sideways as it always has.
QPoint hiddenOriginBeyondNearestEdge(const QRect &window, const QRect &area);

} // namespace CompanionLayout

} // namespace zaz
