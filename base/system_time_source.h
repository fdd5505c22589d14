#pragma once

#include "base/time_source.h"

#include <QElapsedTimer>

namespace zaz {

// The system clock and timers of the Qt event loop of the calling thread.
class SystemTimeSource final : public TimeSource {
public:
    SystemTimeSource();

    QDateTime now() const override;
    std::chrono::milliseconds steadyTime() const override;
    std::unique_ptr<Timer> oneShotTimer() override;
    std::unique_ptr<Timer> repeatingTimer() override;

private:
    QElapsedTimer m_steady;
};

} // namespace zaz
