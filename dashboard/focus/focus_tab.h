#pragma once

#include "base/time_source.h"
#include "dashboard/focus/focus_countdown.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace zaz {

class EventSound;
class FocusPanel;
class SettingsStore;

// The focus tab's wiring. Its countdown outlives the window; each window built gets a new
// panel that shows the countdown as it is and drives it. What the countdown does to the
// rest of the window (the room's words and the mascot's place, the window stepping aside)
// goes to the dashboard through `Window`.
class FocusTab : public QObject, private FocusCountdown::View {
    Q_OBJECT
public:
    struct Window {
        std::function<void(const QString &text)> roomSay;
        std::function<void(const QString &spot)> roomMove;
        // Orders the window out (hidden, not closed) and stops the room.
        std::function<void()> hide;
    };
    // `settings` says whether the end is sounded (read at each end); `sound` plays it, the
    // bell (`beep`) where there is no sound theme.
    FocusTab(Window window, SettingsStore &settings, EventSound *sound, std::function<void()> beep, double scale,
        TimeSource &time);
    ~FocusTab() override;

    // The panel of a new window, in `parent`, showing the countdown as it is.
    FocusPanel *build(QWidget *parent);
    // The window is let go, and the panel with it.
    void release() { m_panel = nullptr; }

    FocusPanel *panel() const { return m_panel; }
    FocusCountdown &countdown() { return *m_countdown; }
    const FocusCountdown &countdown() const { return *m_countdown; }
    // The panel's controls in the order Tab moves through them.
    QList<QWidget *> tabChain() const;
    // Gives the keyboard to the start button, so that Return starts a countdown.
    void focusEntry();

private:
    // FocusCountdown::View
    void showRemaining(qint64 seconds) override;
    void showFinished() override;
    void setButtonTitle(const QString &title) override;
    void playEndSound() override;
    void roomSay(const QString &text) override { m_window.roomSay(text); }
    void roomMove(const QString &spot) override { m_window.roomMove(spot); }
    void hideWindow() override { m_window.hide(); }

    Window m_window;
    SettingsStore &m_settings;
    EventSound *m_sound;
    std::function<void()> m_beep;
    std::unique_ptr<FocusCountdown> m_countdown;
    FocusPanel *m_panel = nullptr;
};

} // namespace zaz
