#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>

// How the room's canvas meets the screen. Every canvas pixel is exactly one device pixel,
// never scaled, so the pixel art stays sharp whatever the device pixel ratio:
// - at a whole ratio n the room is rendered at density n and fills its 414 × 321 points;
// - at a fractional ratio (1.25, 1.5, 1.75, ...) the room is rendered at the whole density
//   below it and drawn one to one, so it shows a little smaller than its 414 × 321 points
//   (at 1.5, 276 × 214) with the background around it. The density above would need more
//   room than the view has (at 1.5, 552 × 428 points in a view of 440 × 322) and would be
//   cut off; a scale of 1.5 would make uneven pixels, one canvas pixel one device pixel
//   wide and its neighbour two.
namespace zaz::RoomPictureFit {

// The whole density for a device pixel ratio, at least 1.
int density(qreal devicePixelRatio);

// Where the picture's top-left corner goes, in device pixels from the view's top-left:
// centred in the view and on a whole device pixel. The view itself may begin between two
// device pixels (a view 14 points in at ratio 1.25 begins 17.5 device pixels in), so its
// own offset in the window's device pixels is taken into account.
QPointF deviceOrigin(QSizeF viewSize, qreal devicePixelRatio, QSize pictureSize, QPointF viewDeviceOffset = {});

} // namespace zaz::RoomPictureFit
