#pragma once

#include "base/time_source.h"
#include "reminders/caldav/caldav_account.h"
#include "reminders/caldav/caldav_discovery.h"
#include "reminders/reminders_store.h"

#include <QString>

#include <functional>
#include <memory>

namespace zaz {

// What reaches a CalDAV server: an account's reminders store and the search for its to-do
// collections. It brings HTTP, TLS and their libraries with it, so the program loads it only
// once an account is used (programCalDavModule); tests link it in (networkCalDavBackend).
class CalDavBackend {
public:
    virtual ~CalDavBackend() = default;

    // The store of `account`'s reminders; the password is held in memory only. `time` must
    // outlive the store: its timers pace the watch and bound each request.
    virtual std::unique_ptr<RemindersStore> createStore(
        const CalDavAccount &account, const QString &password, TimeSource &time) = 0;
    // `time` must outlive the discovery; its timers bound each request.
    virtual std::unique_ptr<CalDavDiscovery> createDiscovery(TimeSource &time) = 0;
};

// The back-end, or why there is none in words for the status line.
struct CalDavBackendLookup {
    CalDavBackend *backend = nullptr;
    QString problem;
};

// Gives the back-end; called only when one is about to be used.
using FindCalDavBackend = std::function<CalDavBackendLookup()>;

// The function the CalDAV module exports, by this name: it gives the module's back-end.
using CalDavModuleEntry = CalDavBackend *(*)();
inline constexpr char calDavModuleEntryName[] = "zaz_caldav_backend";

} // namespace zaz
