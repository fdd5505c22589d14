#pragma once

#include "platform/event_sound.h"

struct ca_context;

namespace zaz {

// Sounds of the freedesktop sound theme played through libcanberra, which finds the
// user's theme and sound server itself. Its context is made on the first sound, so a
// program that never plays one never connects to the sound server.
class CanberraEventSound final : public EventSound {
public:
    CanberraEventSound() = default;
    ~CanberraEventSound() override;
    CanberraEventSound(const CanberraEventSound &) = delete;
    CanberraEventSound &operator=(const CanberraEventSound &) = delete;

    bool play(const QString &id) override;

private:
    ca_context *m_context = nullptr;
};

} // namespace zaz
