#pragma once

#include "base/time_source.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <vector>

namespace zaz {

// A clock and timers that move only when a test advances them, so no test waits out a
// real duration.
class ManualTime final : public TimeSource {
public:
    explicit ManualTime(QDateTime start) : m_start(std::move(start)) { }
    ~ManualTime() override;

    QDateTime now() const override { return m_start.addMSecs(m_elapsed.count()); }
    std::chrono::milliseconds steadyTime() const override { return m_elapsed; }
    std::unique_ptr<Timer> oneShotTimer() override;
    std::unique_ptr<Timer> repeatingTimer() override;

    // Moves the clock forward, firing on the way each timer that falls due, in order of
    // their times (and of their making, at the same time); a repeating timer fires as
    // often as its interval fits.
    void advance(std::chrono::milliseconds by);
    // Timers running now, of either kind.
    int activeTimers() const;

private:
    class ManualTimer;

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    std::vector<ManualTimer *> m_timers;
};

} // namespace zaz
