/*
 * Sizes the speech bubble to its text within the view's side margins and places it centred above
 * the foot, clamped sideways and never above the top margin.
 */
#include "dashboard/room_bubble_layout.h"

#include <QtMath>

#include <algorithm>

namespace zaz {

QRect RoomBubbleLayout::frame() const
{
    // The text's padding inside the bubble, both sides together.
    constexpr int padding = 34;
    const int width = std::min(std::max(qCeil(textWidth) + padding, minWidth), viewSize.width() - 2 * sideMargin);
    // Without a height function the height is 0.
    const int height = std::min(fittingHeight ? fittingHeight(width) : 0, maxHeight);
    const qreal x =
        std::min(std::max(foot.x() - width * 0.5, qreal(sideMargin)), qreal(viewSize.width() - width - sideMargin));
    const qreal y = std::max(foot.y() - headroom - height, qreal(topMargin));
    return {qRound(x), qRound(y), width, height};
}

} // namespace zaz
