/*
 * Greets once per local calendar day: today's day key is compared with the one kept in the
 * settings and stored before the one-shot timer is armed.
 */
#include "companion/daily_greeting.h"

#include "companion/companion_clock.h"

namespace zaz {

namespace {

const QString lastGreetingDayKey = QStringLiteral("companionLastGreetingDay");

} // namespace

DailyGreeting::DailyGreeting(SettingsStore &settings, TimeSource &time)
    : m_settings(settings), m_time(time), m_timer(time.oneShotTimer())
{
}

void DailyGreeting::greetIfFirstToday()
{
    const QString today = CompanionClock::dayKey(m_time.now());
    if (m_settings.readString(lastGreetingDayKey) == today)
        return;
    m_settings.setValue(lastGreetingDayKey, today);
    m_timer->start(delay, [this] {
        // onGreet is read only when the timer fires, so it may be set after greetIfFirstToday.
        if (onGreet)
            onGreet();
    });
}

} // namespace zaz
