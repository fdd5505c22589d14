#pragma once

#include "reminders/caldav/caldav_discovery.h"
#include "reminders/caldav/web_dav_client.h"
#include "reminders/caldav/worker_tasks.h"

#include <QUrl>

#include <functional>

namespace zaz::caldav {

// Finds the to-do collections from `start`: the collection itself when it is one, else
// through the principal and calendar home it names or /.well-known/caldav names. The
// answers are read on `tasks`' workers. `done` is called once, later, on the client's
// thread, unless the client or the tasks are destroyed first.
void findTodoCollections(
    WebDavClient &client, WorkerTasks &tasks, const QUrl &start, std::function<void(CalDavDiscoveryResult)> done);

// `href` of an answer from `base`, as a URL.
QUrl resolvedHref(const QUrl &base, const QString &href);

// The failure for an answer that is not the multistatus asked for.
CalDavFailure malformedAnswer();

} // namespace zaz::caldav
