#pragma once

#include <QtMath>

// The speech bubble's measures, in logical pixels; its owners lay out around them.
namespace zaz::SpeechBubbleMetrics {

inline constexpr int minWidth = 96;
inline constexpr int maxWidth = 240;
// The tallest bubble: two lines of text.
inline constexpr int maxHeight = 60;
// Room the text leaves on its sides (each) and above and below (each).
inline constexpr int sideInset = 12;
inline constexpr int verticalInset = 8;

// A text that is textWidth wide on one line with room around it, before any limit.
inline int naturalWidth(qreal textWidth)
{
    return qCeil(textWidth) + 34;
}

// The bubble for a text that is textWidth wide on one line.
inline int widthFor(qreal textWidth)
{
    return qBound(minWidth, naturalWidth(textWidth), maxWidth);
}

} // namespace zaz::SpeechBubbleMetrics
