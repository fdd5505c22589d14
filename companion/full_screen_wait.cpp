/*
 * Holds companion events back while a full-screen window is in front and says them afterwards. The
 * frontmost application's callback drives fullScreenChanged, which sets the companion aside at
 * once and, once the screen is free, waits settleTime before bringing it back and starting
 * sayNext. One timer serves both that delay and the pacing between queued events, so a new
 * full-screen period cancels either.
 */
#include "companion/full_screen_wait.h"

#include <algorithm>

namespace zaz {

namespace {

// Focus events replace one another in the queue; reminders and greetings each keep their place.
bool isFocusEvent(const CompanionEvent &event)
{
    using Kind = CompanionEvent::Kind;
    switch (event.kind()) {
    case Kind::focusMilestone:
    case Kind::focusStarted:
    case Kind::focusPaused:
    case Kind::focusResumed:
    case Kind::focusCancelled:
    case Kind::focusFinished:
        return true;
    case Kind::reminderDue:
    case Kind::greeting:
    case Kind::summoned:
        return false;
    }
    return false;
}

} // namespace

FullScreenWait::FullScreenWait(FrontmostApplication &frontmost, TimeSource &time, Companion companion)
    : m_frontmost(frontmost), m_companion(std::move(companion)), m_nextTimer(time.oneShotTimer())
{
    m_frontmost.onFullScreenChanged = [this](bool fullScreen) { fullScreenChanged(fullScreen); };
    if (m_frontmost.fullScreen())
        fullScreenChanged(true);
}

FullScreenWait::~FullScreenWait()
{
    m_frontmost.onFullScreenChanged = nullptr;
}

void FullScreenWait::show(const CompanionEvent &event)
{
    // A non-empty queue also counts as waiting, so a new event never overtakes older ones during
    // the settle delay or the pacing.
    const bool waiting = m_aside || m_frontmost.fullScreen() || !m_waiting.empty();
    if (!waiting || event.kind() == CompanionEvent::Kind::summoned) {
        m_companion.say(event);
        return;
    }
    if (isFocusEvent(event))
        std::erase_if(m_waiting, isFocusEvent);
    m_waiting.push_back(event);
}

void FullScreenWait::fullScreenChanged(bool fullScreen)
{
    if (fullScreen) {
        // Whatever was being said is cut short; the waiting ones stay.
        m_nextTimer->cancel();
        if (!m_aside) {
            m_aside = true;
            m_companion.stepAside(true);
        }
        return;
    }
    // Each return from full screen restarts the delay; full screen again before it ends cancels it
    // above.
    m_nextTimer->start(settleTime, [this] {
        m_aside = false;
        m_companion.stepAside(false);
        sayNext();
    });
}

void FullScreenWait::sayNext()
{
    if (m_waiting.empty() || m_frontmost.fullScreen())
        return;
    const CompanionEvent event = m_waiting.front();
    m_waiting.pop_front();
    m_companion.say(event);
    if (!m_waiting.empty())
        m_nextTimer->start(event.bubbleSeconds(), [this] { sayNext(); });
}

} // namespace zaz
