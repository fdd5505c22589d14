#pragma once

#include "reminders/caldav/caldav_failure.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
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
// calendar home.
class CalDavDiscovery {
public:
    using Done = std::function<void(CalDavDiscoveryResult result)>;

    virtual ~CalDavDiscovery() = default;

    // Starts looking; `done` is called once, later, on the discovery's thread, unless the
    // discovery is destroyed, cancelled or started again first. The password is used for
    // the requests only and kept nowhere else.
    virtual void start(const QString &address, const QString &userName, const QString &password, Done done) = 0;
    // Abandons the discovery under way, if any: its `done` is never called.
    virtual void cancel() = 0;
};

} // namespace zaz
