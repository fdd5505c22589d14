#pragma once

#include "base/time_source.h"

#include <QEasingCurve>
#include <QPoint>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace zaz {

// Moves a window from where it stands to a point over a set time along an easing curve,
// one step per frame of a repeating timer. The position follows the time source's steady
// clock rather than a count of frames, so a late frame does not slow the slide down.
class WindowSlide {
public:
    static constexpr std::chrono::milliseconds frameInterval{16};

    WindowSlide(QWidget &window, TimeSource &time);

    // Starts from the window's current position; a running slide is dropped.
    void start(QPoint to, std::chrono::milliseconds duration, const QEasingCurve &curve);
    // Leaves the window where it is, without calling onFinished.
    void stop();
    bool isRunning() const { return m_frames->isActive(); }

    // Called when a slide reaches its end.
    std::function<void()> onFinished;

private:
    void step();

    QWidget &m_window;
    TimeSource &m_time;
    std::unique_ptr<Timer> m_frames;
    QPoint m_from;
    QPoint m_to;
    std::chrono::milliseconds m_startedAt{0};
    std::chrono::milliseconds m_duration{0};
    QEasingCurve m_curve;
};

} // namespace zaz
