#pragma once

#include "base/time_source.h"
#include "companion/companion_event.h"
#include "platform/frontmost_application.h"

#include <deque>
#include <functional>
#include <memory>

namespace zaz {

// Keeps the companion out of a full-screen window (a film, a game, a presentation): what it
// has to say meanwhile waits until no full-screen window is in front, and a pinned
// companion steps aside while one is. Waiting events are said one after another once the
// screen has been free for a moment, each for its speech time; of the focus events only the
// latest waits, as it alone tells how the countdown stands. The user's own call (summoned)
// never waits.
class FullScreenWait {
public:
    struct Companion {
        std::function<void(const CompanionEvent &)> say;
        // True while a full-screen window is in front: out of the way, pinned or not.
        std::function<void(bool)> stepAside;
    };

    FullScreenWait(FrontmostApplication &frontmost, TimeSource &time, Companion companion);
    ~FullScreenWait();

    // Says `event` now, or once no full-screen window is in front.
    void show(const CompanionEvent &event);

    // How long the screen stays free before the waiting events are said.
    static constexpr std::chrono::milliseconds settleTime{1500};

private:
    void fullScreenChanged(bool fullScreen);
    void sayNext();

    FrontmostApplication &m_frontmost;
    Companion m_companion;
    std::unique_ptr<Timer> m_nextTimer;
    std::deque<CompanionEvent> m_waiting;
    bool m_aside = false;
};

} // namespace zaz
