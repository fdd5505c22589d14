// The CalDAV module's one entry point, which the program looks up by name once it loads
// the module.
#include "reminders/caldav/network_backend.h"

#include <QtGlobal>

#include <string_view>
#include <type_traits>

extern "C" Q_DECL_EXPORT zaz::CalDavBackend *zaz_caldav_backend()
{
    return &zaz::networkCalDavBackend();
}

// The loader looks it up by that name and calls it as that type.
static_assert(std::string_view(zaz::calDavModuleEntryName) == "zaz_caldav_backend");
static_assert(std::is_same_v<decltype(&zaz_caldav_backend), zaz::CalDavModuleEntry>);
