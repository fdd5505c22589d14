#pragma once

#include "base/time_source.h"
#include "reminders/caldav/caldav_discovery.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace zaz {

// Asks the server: every request runs asynchronously on this object's thread.
class CalDavServerDiscovery : public QObject, public CalDavDiscovery {
    Q_OBJECT

public:
    // `time` must outlive the discovery; its timers bound each request.
    explicit CalDavServerDiscovery(TimeSource &time, QObject *parent = nullptr);
    ~CalDavServerDiscovery() override;

    // How long one request may take before it counts as a time-out (15 s by default).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    void start(const QString &address, const QString &userName, const QString &password, Done done) override;
    void cancel() override;

private:
    struct Run;
    TimeSource &m_time;
    std::chrono::milliseconds m_timeout{15'000};
    std::shared_ptr<Run> m_run;
};

} // namespace zaz
