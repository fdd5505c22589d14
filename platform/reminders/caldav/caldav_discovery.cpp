/*
 * Keeps the discovery's settings and its current run. The time source is held by reference, the
 * request timeout is stored for later requests, and the run under way is owned through a shared
 * pointer that cancel releases.
 */
#include "platform/reminders/caldav/caldav_discovery.h"

namespace zaz {

struct CalDavDiscovery::Run { };

CalDavDiscovery::CalDavDiscovery(TimeSource &time, QObject *parent) : QObject(parent), m_time(time)
{
}

CalDavDiscovery::~CalDavDiscovery() = default;

void CalDavDiscovery::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void CalDavDiscovery::start(const QString &, const QString &, const QString &, Done done)
{
    done(CalDavFailure{CalDavFailureKind::NotCalDav, QStringLiteral("未実装")});
}

void CalDavDiscovery::cancel()
{
    m_run.reset();
}

} // namespace zaz
