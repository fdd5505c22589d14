/*
 * Always gives the libcanberra back-end, whatever the desktop.
 */
#include "platform/event_sound_factory.h"

#include "platform/sound/canberra/canberra_event_sound.h"

namespace zaz {

std::unique_ptr<EventSound> createEventSound()
{
    return std::make_unique<CanberraEventSound>();
}

} // namespace zaz
