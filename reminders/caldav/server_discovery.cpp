/*
 * Runs one server discovery at a time. Each start cancels any earlier run and makes a new shared
 * Run holding its own WebDavClient. Every callback keeps its run and compares it with m_run, so
 * answers of a cancelled or replaced run are dropped. Cancel deletes the client later, which takes
 * its WorkerTasks with it.
 */
#include "reminders/caldav/server_discovery.h"

#include "reminders/caldav/caldav_account.h"
#include "reminders/caldav/collection_finder.h"
#include "reminders/caldav/web_dav_client.h"

namespace zaz {

struct CalDavServerDiscovery::Run {
    // Deleted later, never from inside one of its own answers; the tasks that read its
    // answers go with it.
    QPointer<caldav::WebDavClient> client;
};

CalDavServerDiscovery::CalDavServerDiscovery(TimeSource &time, QObject *parent) : QObject(parent), m_time(time)
{
}

CalDavServerDiscovery::~CalDavServerDiscovery()
{
    cancel();
}

void CalDavServerDiscovery::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void CalDavServerDiscovery::start(const QString &address, const QString &userName, const QString &password, Done done)
{
    cancel();
    auto run = std::make_shared<Run>();
    m_run = run;
    const QUrl url = CalDavAccount::normalisedAddress(address);
    if (!url.isValid()) {
        // An unusable address is still answered later, through the event loop, so `done` is never
        // called from inside start.
        QMetaObject::invokeMethod(
            this,
            [this, run, done = std::move(done)] {
                if (m_run != run)
                    return;
                m_run.reset();
                done(CalDavFailure{CalDavFailureKind::UnusableAddress,
                    u"サーバーのアドレスが使えません（https:// のアドレスか、この端末のサーバーを指定してください）"_qs});
            },
            Qt::QueuedConnection);
        return;
    }
    run->client = new caldav::WebDavClient(url, userName, password, m_time, this);
    run->client->setTimeout(m_timeout);
    // Parented to the client, so deleting the client on cancel also drops the worker results still
    // to come.
    auto *tasks = new caldav::WorkerTasks(run->client);
    caldav::findTodoCollections(
        *run->client, *tasks, url, [this, run, done = std::move(done)](CalDavDiscoveryResult result) {
            if (m_run != run)
                return;
            // The run is cleared before `done`, so a start called from inside `done` finds no run
            // to cancel.
            cancel();
            done(std::move(result));
        });
}

void CalDavServerDiscovery::cancel()
{
    if (m_run && m_run->client)
        m_run->client->deleteLater();
    m_run.reset();
}

} // namespace zaz
