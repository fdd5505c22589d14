#pragma once

#include "base/time_source.h"
#include "platform/settings_store.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zaz {

// The companion put away for a while: for an hour, or until the next calendar day. The
// end is kept in the settings ("companionPutAwayUntil", an ISO 8601 time), so a restart
// in between keeps it away.
class PutAway {
public:
    enum class Span { anHour, restOfTheDay };

    // The clock is read again at least this often, so that the end is kept to within that
    // after the machine has slept (the timers stop while it does).
    static constexpr std::chrono::minutes checkInterval{1};

    PutAway(SettingsStore &settings, TimeSource &time);

    // Takes up one kept by an earlier run that has not run out yet. A kept end further
    // ahead than the longest span could reach is not one this program wrote, and is dropped.
    void restore();
    void start(Span span);
    // Back at once.
    void end();

    bool active() const { return m_until.has_value(); }
    std::optional<QDateTime> until() const { return m_until; }

    // Called whenever active() changes.
    std::function<void(bool putAway)> onChanged;

private:
    void arm();
    void check();
    void set(std::optional<QDateTime> until);

    SettingsStore &m_settings;
    TimeSource &m_time;
    std::unique_ptr<Timer> m_timer;
    std::optional<QDateTime> m_until;
};

} // namespace zaz
