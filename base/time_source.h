#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// A timer made by a TimeSource. Owners hold it by unique_ptr, so a callback can never
// outlive the object it calls into.
class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the countdown, dropping a running one. A one-shot timer then calls
    // `onTimeout` once, a repeating one every `interval` until cancelled.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The clock and the timers of the event loop: everything that reads the time or waits is
// given one, so that tests move time by hand instead of waiting it out.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    // The wall-clock time, for what the user reads (the hour, the day).
    virtual QDateTime now() const = 0;
    // A steady count for measuring how long something took: it never jumps when the
    // wall clock is set. Only differences mean something.
    virtual std::chrono::milliseconds steadyTime() const = 0;
    virtual std::unique_ptr<Timer> oneShotTimer() = 0;
    virtual std::unique_ptr<Timer> repeatingTimer() = 0;
};

} // namespace zaz
