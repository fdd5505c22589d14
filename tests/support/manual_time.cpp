/*
 * Each ManualTimer adds itself to its ManualTime's list when made and removes itself when
 * destroyed, and advance() scans that list to fire due timers one at a time, setting the elapsed
 * time to each due instant before its callback runs.
 */
#include "tests/support/manual_time.h"

#include <algorithm>

namespace zaz {

class ManualTime::ManualTimer final : public Timer {
public:
    ManualTimer(ManualTime &time, bool repeating) : m_time(time), m_repeating(repeating)
    {
        m_time.m_timers.push_back(this);
    }
    ~ManualTimer() override { std::erase(m_time.m_timers, this); }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        // A repeating timer of no interval would fire without end at one instant.
        m_interval = m_repeating ? std::max(interval, std::chrono::milliseconds(1)) : interval;
        // Due time counts from the clock's current elapsed time, so restarting an active timer
        // pushes it back: starting 5 ms at elapsed 10 makes it due at 15.
        m_due = m_time.m_elapsed + m_interval;
        m_onTimeout = std::move(onTimeout);
        m_active = true;
    }
    void cancel() override
    {
        m_active = false;
        m_onTimeout = nullptr;
    }
    bool isActive() const override { return m_active; }

    ManualTime &m_time;
    const bool m_repeating;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    std::function<void()> m_onTimeout;
    bool m_active = false;
};

ManualTime::~ManualTime() = default;

std::unique_ptr<Timer> ManualTime::oneShotTimer()
{
    return std::make_unique<ManualTimer>(*this, false);
}

std::unique_ptr<Timer> ManualTime::repeatingTimer()
{
    return std::make_unique<ManualTimer>(*this, true);
}

void ManualTime::advance(std::chrono::milliseconds by)
{
    const auto target = m_elapsed + by;
    // The scan starts over after every firing, since a callback may start, cancel or destroy
    // timers; the strict < keeps the earliest-made timer among equal due times.
    for (;;) {
        ManualTimer *next = nullptr;
        for (ManualTimer *timer : m_timers)
            if (timer->m_active && timer->m_due <= target && (!next || timer->m_due < next->m_due))
                next = timer;
        if (!next)
            break;
        m_elapsed = next->m_due;
        // The callback may restart, cancel or destroy its timer: it runs from a copy, and
        // the timer is not touched after it.
        std::function<void()> callback;
        if (next->m_repeating) {
            // A repeating timer is rescheduled before its callback runs, so with interval 10,
            // advancing 25 from 0 fires it at 10 and 20.
            next->m_due += next->m_interval;
            callback = next->m_onTimeout;
        } else {
            next->m_active = false;
            callback = std::move(next->m_onTimeout);
            next->m_onTimeout = nullptr;
        }
        if (callback)
            callback();
    }
    // Lands exactly on the target even when no timer fell due.
    m_elapsed = target;
}

int ManualTime::activeTimers() const
{
    return int(
        std::count_if(m_timers.begin(), m_timers.end(), [](const ManualTimer *timer) { return timer->m_active; }));
}

} // namespace zaz
