#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zaz::caldav {

// Told to long work on a worker thread when nobody wants its result any more; the work
// looks between items and stops.
class StopRequest {
public:
    struct State {
        std::mutex mutex;
        // Where results go; null once the tasks are destroyed.
        QObject *owner = nullptr;
        std::atomic<bool> stopped = false;
    };

    explicit StopRequest(std::shared_ptr<const State> state) : m_state(std::move(state)) { }
    bool requested() const { return m_state->stopped.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<const State> m_state;
};

// Work run on the shared worker threads for an owner on its thread (the network's), each
// result handed back there. Nothing ever waits for the work: destroying the tasks (with
// their parent, say) asks what runs to stop between items and drops every result still
// to come, so that letting a server's store go costs the interface thread nothing.
class WorkerTasks : public QObject {
    Q_OBJECT

public:
    explicit WorkerTasks(QObject *parent = nullptr);
    ~WorkerTasks() override;

    // Runs `work` on a worker thread, then `then` with its result on this object's thread,
    // unless this object is gone by then.
    template <typename Result>
    void run(std::function<Result(const StopRequest &)> work, std::function<void(Result)> then)
    {
        QThreadPool::globalInstance()->start(
            [state = m_state, work = std::move(work), then = std::move(then)]() mutable {
                if (state->stopped)
                    return;
                Result result = work(StopRequest(state));
                const std::lock_guard lock(state->mutex);
                if (!state->owner)
                    return;
                QMetaObject::invokeMethod(
                    state->owner,
                    [then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); },
                    Qt::QueuedConnection);
            });
    }

private:
    std::shared_ptr<StopRequest::State> m_state;
};

} // namespace zaz::caldav
