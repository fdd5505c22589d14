/*
 * Provides the program's CalDAV back-end on Qt Network. A single function-local static backend,
 * built on the first call, makes a new CalDavRemindersStore per account and a new
 * CalDavServerDiscovery per request, each handed to the caller to own.
 */
#include "reminders/caldav/network_backend.h"

#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/server_discovery.h"

namespace zaz {

namespace {

class NetworkCalDavBackend : public CalDavBackend {
public:
    std::unique_ptr<RemindersStore> createStore(
        const CalDavAccount &account, const QString &password, TimeSource &time) override
    {
        return std::make_unique<CalDavRemindersStore>(account, password, time);
    }

    std::unique_ptr<CalDavDiscovery> createDiscovery(TimeSource &time) override
    {
        return std::make_unique<CalDavServerDiscovery>(time);
    }
};

} // namespace

CalDavBackend &networkCalDavBackend()
{
    // Built on first use and kept for the rest of the run, so the reference returned stays valid.
    static NetworkCalDavBackend backend;
    return backend;
}

} // namespace zaz
