#pragma once

#include <QObject>

#include <functional>

namespace zaz {

// Runs its work once, from the event loop, after the first paint of the widget it filters
// events of, then deletes itself: the way to start what can wait until a window is drawn.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(std::function<void()> work, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_work;
};

} // namespace zaz
