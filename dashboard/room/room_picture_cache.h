#pragma once

#include "pixel/actor_pose.h"

#include <QImage>
#include <QString>

#include <functional>
#include <map>

namespace zaz {

// Which picture of the room is wanted: the light of the hour, where the mascot is, the
// blink phase and the pixel density it is drawn at.
struct RoomPictureKey {
    QString paletteName; // "day", "evening" or "night"
    ActorPose pose = ActorPose::idle;
    bool blink = false;
    int density = 1;

    // For example "night-bed-false-2".
    QString text() const;
};

// Rendered rooms by key. Rendering a room takes tens of milliseconds, so each picture is
// made once; the cache is emptied whole when it would grow past 13 pictures (there are
// 24 possible per density, but a session sees few of them).
class RoomPictureCache {
public:
    using Renderer = std::function<QImage(const RoomPictureKey &key)>;

    static constexpr int maxPictures = 13;

    explicit RoomPictureCache(Renderer render = renderRoom);

    // The picture for the key, rendered now if the cache does not hold it. A picture that
    // could not be made is a null image, kept like any other.
    const QImage &picture(const RoomPictureKey &key);
    int size() const { return static_cast<int>(m_pictures.size()); }

    // The room as IsoRoom paints it, in a format that is drawn without conversion.
    static QImage renderRoom(const RoomPictureKey &key);

private:
    Renderer m_render;
    std::map<QString, QImage> m_pictures;
};

} // namespace zaz
