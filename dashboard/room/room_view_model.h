#pragma once

#include "base/time_source.h"
#include "dashboard/room/room_picture_cache.h"
#include "pixel/actor_pose.h"
#include "pixel/canvas_point.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// What the room view shows, apart from the widget: the light of the hour, where the
// mascot is, its blinking, and the words in its bubble, with the pictures already
// rendered. The clock and the timers are given, so all of it runs without a display.
class RoomViewModel {
public:
    static constexpr std::chrono::milliseconds blinkInterval{3200};
    static constexpr std::chrono::milliseconds blinkLength{140};

    // The renderer is replaceable so that tests can count what is rendered.
    explicit RoomViewModel(TimeSource &time, RoomPictureCache::Renderer render = RoomPictureCache::renderRoom);

    // "day" for hours 6 to 15, "evening" for 16 to 18, "night" for every other value.
    static QString paletteName(int hour);
    // The hour of the clock, which chooses the light at every drawing.
    int hour() const;
    // Evening and day sit on a light background, the hours outside 6 to 18 on a dark one.
    static bool darkBackground(int hour);

    // One of "idle", "desk", "sofa", "bed"; any other name means "idle". Leaving the bed
    // opens the eyes: its slow sleep phase is not carried to a mascot standing up.
    void moveTo(const QString &spot);
    QString spot() const { return m_spot; }
    ActorPose pose() const;
    bool blink() const { return m_blink; }

    // Every 3.2 s the mascot shuts its eyes for 0.14 s; in bed the sleep phase flips
    // instead (the largest "Z" comes and goes). resume() restarts the rhythm.
    void resume();
    void stop();
    bool running() const { return m_blinkTimer->isActive(); }

    // Shows the text in the bubble for the given time; an empty text hides it at once.
    // A new text restarts the time.
    void say(const QString &text, double seconds = 6.0);
    QString bubbleText() const { return m_bubbleText; }
    bool bubbleVisible() const { return m_bubbleVisible; }

    // The picture for an hour at a density, from the cache or rendered now.
    const QImage &picture(int hour, int density);

    // The canvas at a density: its size and the mascot's foot point on it.
    struct Geometry {
        QSize canvasSize;
        CanvasPoint foot;
    };
    Geometry geometry(int density) const;

    // Called when the picture may have changed (the spot, the blink), and when the
    // bubble's text, visibility or anchor changed.
    std::function<void()> onPictureChanged;
    std::function<void()> onBubbleChanged;

private:
    void blinkTick();
    void setBlink(bool blink);
    void setBubble(const QString &text, bool visible);
    static void call(const std::function<void()> &callback);

    TimeSource &m_time;
    RoomPictureCache m_cache;
    QString m_spot = QStringLiteral("idle");
    bool m_blink = false;
    std::unique_ptr<Timer> m_blinkTimer;
    std::unique_ptr<Timer> m_eyesOpenTimer;
    std::unique_ptr<Timer> m_bubbleTimer;
    QString m_bubbleText;
    bool m_bubbleVisible = false;
};

} // namespace zaz
