#include "base/system_time_source.h"

#include <QTimer>

namespace zaz {

namespace {

class QtTimer final : public Timer {
public:
    explicit QtTimer(bool singleShot)
    {
        m_timer.setSingleShot(singleShot);
        // Coarse timers may fire 5% late: 0.4 s on an 8-second greeting. One-shot timers
        // are few and rare, so exactness costs nothing; repeating ones keep Qt's default,
        // which is exact anyway below 20 ms (animation frames).
        if (singleShot)
            m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_timer.isSingleShot()) {
                auto callback = std::move(m_onTimeout);
                m_onTimeout = nullptr;
                if (callback)
                    callback();
                return;
            }
            // The callback may restart or cancel this timer, replacing the function
            // while it runs: call a copy.
            auto callback = m_onTimeout;
            if (callback)
                callback();
        });
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        m_onTimeout = std::move(onTimeout);
        m_timer.start(interval);
    }
    void cancel() override
    {
        m_timer.stop();
        m_onTimeout = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

} // namespace

SystemTimeSource::SystemTimeSource()
{
    m_steady.start();
}

QDateTime SystemTimeSource::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemTimeSource::steadyTime() const
{
    return std::chrono::milliseconds(m_steady.elapsed());
}

std::unique_ptr<Timer> SystemTimeSource::oneShotTimer()
{
    return std::make_unique<QtTimer>(true);
}

std::unique_ptr<Timer> SystemTimeSource::repeatingTimer()
{
    return std::make_unique<QtTimer>(false);
}

} // namespace zaz
