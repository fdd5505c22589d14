/*
 * Computes the room bubble's rectangle: width is clamped first, height follows from that width,
 * then the position is clamped to the view's margins.
 */
#include "dashboard/room/room_bubble_layout.h"

#include "widgets/speech_bubble_metrics.h"

#include <algorithm>

namespace zaz {

QRect RoomBubbleLayout::frame() const
{
    const int width =
        std::min(std::max(SpeechBubbleMetrics::naturalWidth(textWidth), minWidth), viewSize.width() - 2 * sideMargin);
    // Without fittingHeight the height is 0; otherwise it is capped at two lines.
    const int height = std::min(fittingHeight ? fittingHeight(width) : 0, SpeechBubbleMetrics::maxHeight);
    const qreal x =
        std::min(std::max(foot.x() - width * 0.5, qreal(sideMargin)), qreal(viewSize.width() - width - sideMargin));
    const qreal y = std::max(foot.y() - headroom - height, qreal(topMargin));
    return {qRound(x), qRound(y), width, height};
}

} // namespace zaz
