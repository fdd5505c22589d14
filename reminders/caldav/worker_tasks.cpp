#include "reminders/caldav/worker_tasks.h"

namespace zaz::caldav {

WorkerTasks::WorkerTasks(QObject *parent) : QObject(parent), m_state(std::make_shared<StopRequest::State>())
{
    m_state->owner = this;
}

WorkerTasks::~WorkerTasks()
{
    m_state->stopped = true;
    // Held by a worker only while it posts a result: never for long.
    const std::lock_guard lock(m_state->mutex);
    m_state->owner = nullptr;
}

} // namespace zaz::caldav
