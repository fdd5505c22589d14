#pragma once

#include "platform/event_sound.h"

#include <memory>

namespace zaz {

// The desktop's sound theme through libcanberra; it plays nothing (play() is false)
// where canberra cannot start.
std::unique_ptr<EventSound> createEventSound();

} // namespace zaz
