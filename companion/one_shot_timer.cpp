#include "companion/one_shot_timer.h"

#include <QTimer>

namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer()
    {
        m_timer.setSingleShot(true);
        // Coarse timers may fire 5% late: 0.4 s on an 8-second greeting. These timers are
        // few and rare, so exactness costs nothing.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may restart this timer: call a moved-out copy.
            auto callback = std::move(m_onTimeout);
            m_onTimeout = nullptr;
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

std::unique_ptr<OneShotTimer> makeQtOneShotTimer()
{
    return std::make_unique<QtOneShotTimer>();
}
