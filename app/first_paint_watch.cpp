#include "app/first_paint_watch.h"

#include <QEvent>

namespace zaz {

FirstPaintWatch::FirstPaintWatch(std::function<void()> work, QObject *parent) : QObject(parent), m_work(std::move(work))
{
}

bool FirstPaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_work) {
        watched->removeEventFilter(this);
        // Queued, so that it runs once this paint is done and on screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const std::function<void()> work = std::move(m_work);
                deleteLater();
                work();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zaz
