#pragma once

#include "base/time_source.h"
#include "companion/animation_file.h"

#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zaz {

// Turns a resource path into a file location (or nothing).
using ResourceLocator = std::function<std::optional<QString>(const QString &relativePath)>;

// The character's flip-book: the decoded frames of the current motion, the frame to show
// next and the one-shot timer that advances it. Frames are decoded only when a motion
// starts, so a tick only swaps an already decoded image and restarts the timer.
class FlipBook {
public:
    struct Frame {
        QImage image;
        std::chrono::milliseconds displayTime;
    };

    // The shortest time a frame stays on screen.
    static constexpr std::chrono::milliseconds shortestFrame{80};
    static constexpr auto fallbackMotion = "default";
    static constexpr auto stillImagePath = "assets/ruvove-mascot.png";

    FlipBook(AnimationTable motions, ResourceLocator locate, std::unique_ptr<Timer> timer);

    // Starts the named motion at its first frame; an unknown name plays "default". A
    // motion without loadable frames shows the still mascot image and runs no timer.
    void play(const QString &motion);
    // Stops advancing; the current image stays.
    void stop();
    // Continues from the frame that was next, unless running or without frames.
    void resume();

    // The requested motion, or "default" when the table lacks it.
    const QString &currentMotion() const { return m_currentMotion; }
    // The picture on show: a frame, the still image, or a null image.
    const QImage &currentImage() const { return m_currentImage; }
    const QList<Frame> &frames() const { return m_frames; }
    int index() const { return m_index; }
    bool isRunning() const { return m_timer->isActive(); }

    // Called whenever a different picture comes on show (not when one stays).
    std::function<void()> onImageChanged;

private:
    void showNext();
    void show(const QImage &image);
    QImage loadImage(const QString &relativePath) const;

    AnimationTable m_motions;
    ResourceLocator m_locate;
    std::unique_ptr<Timer> m_timer;
    QList<Frame> m_frames;
    int m_index = 0;
    QString m_currentMotion = QString::fromLatin1(fallbackMotion);
    QImage m_currentImage;
};

} // namespace zaz
