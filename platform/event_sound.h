#pragma once

#include <QString>

namespace zaz {

// The desktop's sound theme: plays the sound it has for an event, such as "complete".
class EventSound {
public:
    virtual ~EventSound() = default;
    // Starts the theme's sound for event `id` without waiting for it to end. False where
    // none can be played (no theme with that sound, no sound server, any error), so the
    // caller can fall back to the bell.
    virtual bool play(const QString &id) = 0;
};

} // namespace zaz
