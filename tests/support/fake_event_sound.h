#pragma once

#include "platform/event_sound.h"

#include <QStringList>

namespace zaz {

// A sound theme that records what it was asked to play, and plays or fails as told.
class FakeEventSound final : public EventSound {
public:
    bool play(const QString &id) override
    {
        requested << id;
        return plays;
    }

    QStringList requested;
    bool plays = true;
};

} // namespace zaz
