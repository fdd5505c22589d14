#pragma once

#include "reminders/caldav/caldav_discovery.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace zaz {

// Stands in for a CalDAV server's discovery: records what it was asked with and answers
// only when the test says, as a server answers later.
struct ScriptedDiscovery {
    struct Request {
        QString address;
        QString userName;
        QString password;
    };

    using Discover = std::function<void(
        const QString &address, const QString &userName, const QString &password, CalDavDiscovery::Done done)>;

    Discover discover()
    {
        return [this](const QString &address, const QString &userName, const QString &password,
                   CalDavDiscovery::Done done) {
            requests.append({address, userName, password});
            pending = std::move(done);
        };
    }

    // Answers the last request.
    void answer(CalDavDiscoveryResult result) { std::exchange(pending, {})(std::move(result)); }

    QList<Request> requests;
    CalDavDiscovery::Done pending;
};

} // namespace zaz
