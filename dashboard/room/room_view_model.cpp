/*
 * Keeps the room's state apart from the widget: moveTo, the blink timer and say change the spot,
 * the blink flag and the bubble, and each change is announced through onPictureChanged or
 * onBubbleChanged so the owner redraws. Pictures come from a cache keyed by palette, pose, blink
 * and density, while geometry builds a room at a density only to read its size and foot point.
 * Every timer comes from the given time source, so that clock drives the light, the blink and the
 * bubble.
 */
#include "dashboard/room/room_view_model.h"

#include "room/iso_room.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zaz {

RoomViewModel::RoomViewModel(TimeSource &time, RoomPictureCache::Renderer render)
    : m_time(time),
      m_cache(std::move(render)),
      m_blinkTimer(time.repeatingTimer()),
      m_eyesOpenTimer(time.oneShotTimer()),
      m_bubbleTimer(time.oneShotTimer())
{
}

QString RoomViewModel::paletteName(int hour)
{
    if (hour >= 6 && hour <= 15)
        return QStringLiteral("day");
    if (hour >= 16 && hour <= 18)
        return QStringLiteral("evening");
    return QStringLiteral("night");
}

int RoomViewModel::hour() const
{
    return m_time.now().time().hour();
}

bool RoomViewModel::darkBackground(int hour)
{
    return hour < 6 || hour > 18;
}

void RoomViewModel::moveTo(const QString &spot)
{
    const QString valid = IsoRoom::tiles().contains(spot.toStdString()) ? spot : QStringLiteral("idle");
    // Tested before m_spot is overwritten, since it needs the spot being left.
    if (valid != m_spot && m_spot == QLatin1String("bed"))
        m_blink = false;
    m_spot = valid;
    call(onPictureChanged);
    // The bubble callback fires too because the foot, and with it the bubble's anchor, moves with
    // the spot.
    call(onBubbleChanged);
}

ActorPose RoomViewModel::pose() const
{
    return actorPoseFromRaw(m_spot.toStdString()).value_or(ActorPose::idle);
}

void RoomViewModel::resume()
{
    m_blinkTimer->start(blinkInterval, [this] { blinkTick(); });
}

void RoomViewModel::stop()
{
    m_blinkTimer->cancel();
}

void RoomViewModel::blinkTick()
{
    if (m_spot == QLatin1String("bed")) {
        // In bed each tick flips the phase, so a phase lasts a whole interval and no eyes-open
        // timer is started.
        setBlink(!m_blink);
        return;
    }
    setBlink(true);
    m_eyesOpenTimer->start(blinkLength, [this] { setBlink(false); });
}

void RoomViewModel::setBlink(bool blink)
{
    m_blink = blink;
    call(onPictureChanged);
}

void RoomViewModel::say(const QString &text, double seconds)
{
    // Negative and not-a-number times hide the bubble at the next turn of the event loop;
    // times beyond what a timer can count (24 days) are cut to that.
    constexpr double longest = std::numeric_limits<int>::max();
    // Example: 2.5 s gives 2500 ms and -1 gives 0.
    const double milliseconds = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1000.0, 0.0, longest);
    m_bubbleTimer->start(
        std::chrono::milliseconds(std::llround(milliseconds)), [this] { setBubble(m_bubbleText, false); });
    // Done after the timer restarts, so an empty text is stored hidden at once.
    setBubble(text, !text.isEmpty());
}

void RoomViewModel::setBubble(const QString &text, bool visible)
{
    m_bubbleText = text;
    m_bubbleVisible = visible;
    call(onBubbleChanged);
}

const QImage &RoomViewModel::picture(int hour, int density)
{
    // Blink and density are part of the key, so each blink state and each screen density has its
    // own cached image.
    return m_cache.picture({paletteName(hour), pose(), m_blink, density});
}

RoomViewModel::Geometry RoomViewModel::geometry(int density) const
{
    // Size and places depend only on the density, so nothing needs rendering to find them.
    const IsoRoom room(density, IsoPalette::day(), std::nullopt);
    // at() throws std::out_of_range for a name missing from the map; moveTo stores only tile names
    // or "idle".
    const FloorPoint tile = IsoRoom::tiles().at(m_spot.toStdString());
    return {QSize(static_cast<int>(room.width()), static_cast<int>(room.height())),
        room.projection().point(tile.x, tile.y, 0.0)};
}

void RoomViewModel::call(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace zaz
