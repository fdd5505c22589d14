/*
 * Picks the whole-number density a room picture is drawn at, and where in device pixels the
 * picture goes so that it is centred and starts on a whole device pixel.
 */
#include "dashboard/room/room_picture_fit.h"

#include <algorithm>
#include <cmath>

namespace zaz::RoomPictureFit {

int density(qreal devicePixelRatio)
{
    // A ratio computed as 2 may arrive a hair below it.
    constexpr qreal tolerance = 1e-6;
    // For example 1.9999999 gives 2, 1.5 gives 1, and any ratio below 1 still gives 1.
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio + tolerance)));
}

QPointF deviceOrigin(QSizeF viewSize, qreal devicePixelRatio, QSize pictureSize, QPointF viewDeviceOffset)
{
    auto axis = [](qreal view, int picture, qreal offset) {
        // Rounded in the window's device pixels, where the view starts at offset: view 100.5,
        // picture 90, offset 0.25 gives floor(5.5) = 5, less 0.25, so 4.75.
        return std::floor(offset + (view - picture) * 0.5) - offset;
    };
    const QSizeF device = viewSize * devicePixelRatio;
    return {axis(device.width(), pictureSize.width(), viewDeviceOffset.x()),
        axis(device.height(), pictureSize.height(), viewDeviceOffset.y())};
}

} // namespace zaz::RoomPictureFit
