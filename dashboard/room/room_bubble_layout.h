#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>

namespace zaz {

// Where the room's speech bubble goes, in the view's points (origin top left).
struct RoomBubbleLayout {
    QSize viewSize;
    // The mascot's foot point.
    QPointF foot;
    // How far above the foot the bubble's bottom edge stays: clear of the mascot's head.
    qreal headroom = 0;
    // The text's width on one line.
    qreal textWidth = 0;
    // The height the bubble needs at a width.
    std::function<int(int width)> fittingHeight;

    // Narrower than the companion's bubble: the room's words are short.
    static constexpr int minWidth = 80;
    // Kept free on either side of the bubble.
    static constexpr int sideMargin = 8;
    // Kept free above the bubble, for the controls over the room's top edge.
    static constexpr int topMargin = 30;

    // As wide as the text plus its padding (at least 80, at most the view less 8 on each
    // side), at most two lines tall, centred over the foot and kept 8 points inside the
    // view's sides; the bottom `headroom` above the foot, but never higher than 30 points
    // below the view's top.
    QRect frame() const;
};

} // namespace zaz
