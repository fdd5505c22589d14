#pragma once

#include "companion/put_away.h"
#include "dashboard/focus/focus_countdown.h"
#include "platform/settings_store.h"

#include <QMenu>

#include <functional>

namespace zaz {

class CompanionPresenter;

// The status item's menu: the dashboard and its tabs, a focus countdown, the shortcut
// hand-off, summoning the companion, keeping it on screen, its size, sending it back to the
// corner, putting it away for a while, the settings window, and quitting. The same menu
// opens from the panel and, where no panel shows status items, from the companion and the
// dashboard; a panel's menu takes no keys, so no entry shows a shortcut.
class StatusMenu {
public:
    // What the entries do besides pinning and sizing; unset ones do nothing.
    struct Actions {
        std::function<void()> openDashboard;
        std::function<void()> openMemo;
        std::function<void()> openTodo;
        std::function<void()> openFocus;
        // Starts, pauses or resumes the countdown without opening the dashboard.
        std::function<void()> toggleFocus;
        std::function<void()> showDirivo;
        std::function<void()> summon;
        std::function<void()> openSettings;
        std::function<void(PutAway::Span)> putAway;
        std::function<void()> comeBack;
        std::function<void()> quit;
    };

    // Check marks from the settings "companionPinned" and "characterSize".
    StatusMenu(Actions actions, CompanionPresenter &companion, SettingsStore &settings);

    QMenu *menu() { return &m_menu; }
    // The "zazをずっと表示" entry, whose check mark follows pinning.
    QAction *pinnedItem() const { return m_pinnedItem; }
    // The "終了" entry.
    QAction *quitItem() const { return m_quitItem; }

    // The focus entry says what it would do: 集中を始める, 一時停止 or 再開.
    void showFocusState(FocusCountdown::State state);
    // Put away, the menu offers the way back instead of putting away again.
    void showPutAway(bool putAway);

    // Flips keeping the companion on screen: the companion, the setting, the check mark.
    void togglePinned();
    // Takes the size named by the sender's data ("small", "standard", "large"): stores it,
    // resizes the companion and checks only the matching entries of the sender's menus.
    // A sender without one of those names changes nothing.
    void changeCharacterSize(const QAction *sender);

private:
    QMenu m_menu;
    QAction *m_pinnedItem = nullptr;
    QAction *m_quitItem = nullptr;
    QAction *m_focusItem = nullptr;
    QAction *m_putAwayItem = nullptr;
    QAction *m_comeBackItem = nullptr;
    CompanionPresenter &m_companion;
    SettingsStore &m_settings;
};

} // namespace zaz
