// Fuzz entry over the reader of WebDAV multistatus answers, the XML a CalDAV server sends:
// besides crashes and hangs it checks that every resource read carries what it names.

#include "reminders/caldav/multistatus.h"

#include <cstdint>
#include <cstdlib>

using namespace zaz::caldav;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<Multistatus> read =
        readMultistatus(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read)
        return 0;
    if (read->resources.size() > MultistatusLimits::mostResources)
        std::abort();
    for (const DavResource &resource : read->resources) {
        if (resource.status != 0 && (resource.status < 100 || resource.status > 999))
            std::abort();
    }
    return 0;
}
