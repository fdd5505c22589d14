#pragma once

#include "base/time_source.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// Runs its work once, from the event loop, after the first paint of the widget it filters
// events of, then deletes itself: the way to start what can wait until a window is drawn.
// A window can be shown and still never be painted (moved off screen, say): the work then
// runs once `longest` has passed all the same.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(std::function<void()> work, TimeSource &time, std::chrono::milliseconds longest, QObject *parent);
    ~FirstPaintWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Queues the work, once.
    void runSoon();

    std::function<void()> m_work;
    std::unique_ptr<Timer> m_longest;
};

} // namespace zaz
