/*
 * Animates a widget's position with a repeating frame timer. start records the endpoints, curve
 * and start time; each step places the window by elapsed steady time and finishes at the target.
 */
#include "companion/window_slide.h"

#include <QWidget>

#include <algorithm>

namespace zaz {

WindowSlide::WindowSlide(QWidget &window, TimeSource &time)
    : m_window(window), m_time(time), m_frames(time.repeatingTimer())
{
}

void WindowSlide::start(QPoint to, std::chrono::milliseconds duration, const QEasingCurve &curve)
{
    m_from = m_window.pos();
    m_to = to;
    // At least 1 ms, so step never divides by zero.
    m_duration = std::max(duration, std::chrono::milliseconds(1));
    m_curve = curve;
    m_startedAt = m_time.steadyTime();
    m_frames->start(frameInterval, [this] { step(); });
}

void WindowSlide::stop()
{
    m_frames->cancel();
}

void WindowSlide::step()
{
    const auto elapsed = m_time.steadyTime() - m_startedAt;
    if (elapsed < m_duration) {
        // For example, 175 ms into a 350 ms slide gives 0.5, fed through the easing curve.
        const double progress = double(elapsed.count()) / double(m_duration.count());
        m_window.move(m_from + (m_to - m_from) * m_curve.valueForProgress(progress));
        // The last frame falls on the end itself rather than up to a frame later.
        const auto remaining = m_duration - elapsed;
        if (remaining < frameInterval)
            m_frames->start(remaining, [this] { step(); });
        return;
    }
    m_frames->cancel();
    m_window.move(m_to);
    if (onFinished)
        onFinished();
}

} // namespace zaz
