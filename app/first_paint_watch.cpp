/*
 * Runs a piece of work once, after a watched widget's first paint or after a timeout, whichever
 * comes first, then deletes the watcher. The paint filter and the timer both go through runSoon,
 * which lets only the first one through.
 */
#include "app/first_paint_watch.h"

#include <QEvent>

namespace zaz {

FirstPaintWatch::FirstPaintWatch(
    std::function<void()> work, TimeSource &time, std::chrono::milliseconds longest, QObject *parent)
    : QObject(parent), m_work(std::move(work)), m_longest(time.oneShotTimer())
{
    m_longest->start(longest, [this] { runSoon(); });
}

FirstPaintWatch::~FirstPaintWatch() = default;

bool FirstPaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_work) {
        watched->removeEventFilter(this);
        runSoon();
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintWatch::runSoon()
{
    if (!m_work)
        return;
    m_longest->cancel();
    // Queued, so that after a paint it runs once the paint is done and on screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Moved into a local, so the work runs from that copy while this object is already
            // marked for deletion.
            const std::function<void()> work = std::move(m_work);
            deleteLater();
            work();
        },
        Qt::QueuedConnection);
}

} // namespace zaz
