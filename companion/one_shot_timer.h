#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer that fires once. Owners hold it by value (unique_ptr), so a callback can never
// outlive the object it calls into. An interface so tests can drive time by hand.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // (Re)starts the timer; a running countdown is dropped.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

// Timers of the Qt event loop of the calling thread.
std::unique_ptr<OneShotTimer> makeQtOneShotTimer();
