#pragma once

#include "companion/one_shot_timer.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A clock and one-shot timers that move only when a test advances them, so no test
// waits out a real duration.
class ManualTime {
public:
    explicit ManualTime(QDateTime start) : m_start(std::move(start)) { }

    QDateTime now() const { return m_start.addMSecs(m_elapsed.count()); }
    std::function<QDateTime()> clock()
    {
        return [this] { return now(); };
    }
    OneShotTimerFactory timers()
    {
        return [this] { return std::make_unique<Timer>(*this); };
    }

    // Moves the clock forward, firing each timer that falls due on the way, in order.
    void advance(std::chrono::milliseconds by)
    {
        const auto target = m_elapsed + by;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *timer : m_timers)
                if (timer->m_active && timer->m_due <= target && (!next || timer->m_due < next->m_due))
                    next = timer;
            if (!next)
                break;
            m_elapsed = next->m_due;
            next->m_active = false;
            auto callback = std::move(next->m_onTimeout);
            callback();
        }
        m_elapsed = target;
    }

private:
    class Timer final : public OneShotTimer {
    public:
        explicit Timer(ManualTime &time) : m_time(time) { m_time.m_timers.push_back(this); }
        ~Timer() override { std::erase(m_time.m_timers, this); }
        void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
        {
            m_due = m_time.m_elapsed + interval;
            m_onTimeout = std::move(onTimeout);
            m_active = true;
        }
        void cancel() override { m_active = false; }
        bool isActive() const override { return m_active; }

        ManualTime &m_time;
        std::chrono::milliseconds m_due{0};
        std::function<void()> m_onTimeout;
        bool m_active = false;
    };

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    std::vector<Timer *> m_timers;
};
