#pragma once

#include "base/time_source.h"
#include "platform/reminders/caldav/caldav_failure.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace zaz {

// A calendar collection of the account that holds to-do items.
struct CalDavCollection {
    QUrl url;
    // As the server names it; the last part of the path when it names none.
    QString displayName;
    // Invalid when the server gives none.
    QColor color;
};

// Either the collections holding to-do items (possibly none) or why none could be found.
using CalDavDiscoveryResult = std::variant<QList<CalDavCollection>, CalDavFailure>;

// Finds the to-do collections of an account from what the user typed: the address itself
// when it is a collection, else /.well-known/caldav, the current user's principal and its
// calendar home. Every request runs asynchronously on this object's thread.
class CalDavDiscovery : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(CalDavDiscoveryResult result)>;

    // `time` must outlive the discovery; its timers bound each request.
    explicit CalDavDiscovery(TimeSource &time, QObject *parent = nullptr);
    ~CalDavDiscovery() override;

    // How long one request may take before it counts as a time-out (15 s by default).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    // Starts looking; `done` is called once, later, on this object's thread, unless the
    // discovery is destroyed, cancelled or started again first. The password is used for
    // the requests only and kept nowhere else.
    void start(const QString &address, const QString &userName, const QString &password, Done done);
    // Abandons the discovery under way, if any: its `done` is never called.
    void cancel();

private:
    struct Run;
    TimeSource &m_time;
    std::chrono::milliseconds m_timeout{15'000};
    std::shared_ptr<Run> m_run;
};

} // namespace zaz
