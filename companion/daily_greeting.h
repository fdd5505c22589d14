#pragma once

#include "base/time_source.h"
#include "platform/settings_store.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// The greeting once a calendar day: the first launch on a local day greets a moment later,
// and the day is remembered in the settings ("companionLastGreetingDay", "yyyy-MM-dd").
class DailyGreeting {
public:
    static constexpr std::chrono::milliseconds delay{600};

    DailyGreeting(SettingsStore &settings, TimeSource &time);

    // Unless today was greeted already, stores today and calls onGreet after the delay.
    // Today is stored first, so a second launch within the delay stays quiet.
    void greetIfFirstToday();

    std::function<void()> onGreet;

private:
    SettingsStore &m_settings;
    TimeSource &m_time;
    std::unique_ptr<Timer> m_timer;
};

} // namespace zaz
