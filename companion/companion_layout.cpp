#include "companion/companion_layout.h"

#include <algorithm>
#include <array>

namespace zaz::CompanionLayout {

namespace {

// The one coordinate of a window `length` long that lies inside [low, high] and snaps to
// a margin from either end.
int snapped(int at, int length, int low, int high, int margin)
{
    at = std::clamp(at, low, std::max(low, high - length));
    if (at - low <= margin + snapDistance)
        return low + margin;
    if (high - (at + length) <= margin + snapDistance)
        return high - length - margin;
    return at;
}

} // namespace

QPoint snappedOrigin(const QRect &window, const QRect &area)
{
    // `high` is one past the last pixel, so a window of the area's width fits exactly.
    return {snapped(window.x(), window.width(), area.left(), area.left() + area.width(), rightMargin),
        snapped(window.y(), window.height(), area.top(), area.top() + area.height(), bottomMargin)};
}

QPoint hiddenOriginBeyondNearestEdge(const QRect &window, const QRect &area)
{
    const int areaRight = area.left() + area.width();
    const int areaBottom = area.top() + area.height();
    const int windowRight = window.left() + window.width();
    const int windowBottom = window.top() + window.height();
    // In order of preference when two are equally near: sideways first.
    const std::array<std::pair<int, QPoint>, 4> edges{{
        {areaRight - windowRight - rightMargin, {areaRight + hiddenOffset, window.y()}},
        {window.left() - area.left() - rightMargin, {area.left() - window.width() - hiddenOffset, window.y()}},
        {areaBottom - windowBottom - bottomMargin, {window.x(), areaBottom + hiddenOffset}},
        {window.top() - area.top() - bottomMargin, {window.x(), area.top() - window.height() - hiddenOffset}},
    }};
    return std::min_element(edges.begin(), edges.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    })->second;
}

} // namespace zaz::CompanionLayout
