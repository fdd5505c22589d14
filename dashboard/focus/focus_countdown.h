#pragma once

#include "base/time_source.h"
#include "companion/companion_event.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zaz {

// The focus tab's countdown, apart from its widgets. It counts against a wall-clock end
// time, so a late or skipped tick (a busy moment, a sleeping machine) never stretches it;
// it tells the companion when it starts, pauses, resumes, is cancelled, finishes and
// passes half-way and the last tenth, and moves the room's mascot to match.
//
// Four states: ready (a full countdown, untouched), running, paused and finished. The
// clock and the timers are given, so every transition runs without a display.
class FocusCountdown {
public:
    enum class State { ready, running, paused, finished };

    // What the countdown shows and moves. The dashboard draws it; tests record it.
    class View {
    public:
        virtual ~View() = default;
        // The display: minutes and seconds in the label colour.
        virtual void showRemaining(qint64 seconds) = 0;
        // The display: "完了" in the accent colour.
        virtual void showFinished() = 0;
        virtual void setButtonTitle(const QString &title) = 0;
        // The end of a countdown: a sound the user can hear from another window.
        virtual void playEndSound() = 0;
        virtual void roomSay(const QString &text) = 0;
        virtual void roomMove(const QString &spot) = 0;
        // Orders the dashboard window out (hidden, not closed) and stops the room.
        virtual void hideWindow() = 0;
    };

    static constexpr qint64 shortBase = 1500;
    static constexpr qint64 longBase = 3000;
    static constexpr std::chrono::milliseconds tickInterval{500};
    static constexpr std::chrono::milliseconds hideDelay{1200};

    // Ready with the short preset; the display shows its length.
    FocusCountdown(View &view, double scale, TimeSource &time);

    // The preset control: 0 is "25分", any other index "50分". Resets to the new length.
    void changePreset(int index);
    // Starts a ready or finished countdown, pauses a running one, resumes a paused one.
    void toggle();
    // Back to a full, untouched countdown; a countdown that had begun is cancelled.
    void reset();

    State state() const;
    bool running() const { return m_startMsecs.has_value(); }
    // Seconds left as last shown, and the length of a full countdown.
    qint64 seconds() const { return m_seconds; }
    qint64 selectedSeconds() const { return m_selectedSeconds; }
    // The preset control's index last chosen.
    int presetIndex() const { return m_presetIndex; }
    QString buttonTitle() const { return m_buttonTitle; }
    // The seconds from now to the end, rounded up and never below 0, while running;
    // otherwise the seconds last shown.
    qint64 remainingSeconds() const;

    // Every event the countdown emits. The countdown keeps its own copy of the callback,
    // taken when it is set.
    void setOnFocusEvent(std::function<void(const CompanionEvent &)> callback) { m_forward = std::move(callback); }
    // The seconds left whenever the shown seconds change while a countdown has begun, and
    // nothing when one ends (cancelled or finished).
    std::function<void(std::optional<qint64>)> onFocusRemaining;

private:
    // Back to a full countdown of `length` seconds.
    void resetTo(qint64 length);
    void tick();
    void finish();
    void stopCounting();
    void updateDisplay();
    void setButtonTitle(const QString &title);
    void emitEvent(const CompanionEvent &event);
    // The whole percentage of the countdown left, truncated.
    int percentLeft() const;

    View &m_view;
    double m_scale;
    TimeSource &m_time;
    std::unique_ptr<Timer> m_tickTimer;
    // The pending checks whether to hide the window, one per start or resume.
    std::vector<std::unique_ptr<Timer>> m_hideChecks;
    qint64 m_selectedSeconds;
    int m_presetIndex = 0;
    qint64 m_seconds;
    // While running: when the count (re)started, in milliseconds since the epoch, and the
    // seconds it had left then. The end is that moment plus those seconds; it is kept as
    // two parts because a scaled length in seconds may not fit as an end date.
    std::optional<qint64> m_startMsecs;
    qint64 m_secondsAtStart = 0;
    QSet<int> m_milestonesSent;
    QString m_buttonTitle;
    std::function<void(const CompanionEvent &)> m_forward;
};

} // namespace zaz
