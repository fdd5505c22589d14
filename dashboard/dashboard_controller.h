#pragma once

#include "base/time_source.h"
#include "companion/companion_event.h"
#include "dashboard/focus_countdown.h"
#include "dashboard/memo_share_menu.h"
#include "dashboard/window_memory.h"
#include "platform/event_sound.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace zaz {

class Model;
class FocusPanel;
class MemoPanel;
class MemoSaver;
class RoomView;
class SegmentedControl;
class TodoList;
class TodoTab;

// The dashboard window: the mascot's room at the top with the shortcuts button over it,
// a three-segment selector, and a framed tab area with the memo, the to-do list and the
// focus timer. Built whole (hidden) when made. Closing hides it, and a little later lets
// the window go with its pictures and backing store; present() builds it again. What it
// shows outlives it here: the memo (in the model), the tab last chosen (in the settings),
// the countdown, where the mascot stands and where the window was; the to-do list is the
// program's, lent to it.
class DashboardController : public QObject, private FocusCountdown::View {
    Q_OBJECT
public:
    struct Environment {
        // The personal data; the memo is its first note.
        Model &model;
        // Where the chosen tab is remembered ("dashboardTab").
        SettingsStore &settings;
        TimeSource &time;
        // The user's reminders as the to-do tab shows them; it outlives the controller.
        TodoList &todoList;
        double focusScale = 1.0;
        std::function<void()> beep = QApplication::beep;
        MemoShareMenu::Actions share = MemoShareMenu::systemActions();
        // The desktop's sound theme, for the end of a countdown; without one, the bell.
        EventSound *sound = nullptr;
        // Called once a closed window has been let go.
        std::function<void()> returnFreeMemory = returnWindowMemory;
    };

    // The tab identifiers, in order: "メモ", "ToDo", "集中".
    static const QStringList &sections();
    // The room's three greetings, said in turn at each click in the room.
    static const QStringList &greetings();

    explicit DashboardController(Environment environment);
    ~DashboardController() override;

    // Shows the window on the named tab (or the current one when none or an unknown name
    // is given), in front and with the keyboard focus as far as the window manager allows,
    // and wakes the room: to bed at night unless a countdown runs, else standing.
    void present(const std::optional<QString> &section = std::nullopt);
    // How long a closed window is kept for a quick return before it is let go.
    static constexpr std::chrono::seconds releaseDelay{10};
    // Entries put above the menu button's own menus, in every window built.
    void offerMenuEntries(const QList<QAction *> &entries);

    // The focus timer's reset and start/pause/resume, as its buttons do.
    void resetFocus();
    void toggleFocus();

    // Called by the shortcuts button over the room.
    std::function<void()> onShowShortcuts;
    // Every event of the focus timer.
    void setOnFocusEvent(std::function<void(const CompanionEvent &)> callback);
    // The seconds left of a countdown that has begun; nothing when it ends.
    void setOnFocusRemaining(std::function<void(std::optional<qint64>)> callback);

    // The window and its parts; none of them while it is let go.
    QWidget *window() const { return m_window.get(); }
    int currentTab() const;
    RoomView *room() const { return m_room; }
    SegmentedControl *tabSelector() const { return m_tabSelector; }
    QToolButton *shortcutsButton() const { return m_shortcutsButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    MemoPanel *memo() const { return m_memo; }
    MemoShareMenu *shareMenu() const { return m_shareMenu; }
    FocusPanel *focusPanel() const { return m_focusPanel; }
    TodoTab *todoTab() const { return m_todoTab; }
    const FocusCountdown &focus() const { return *m_focus; }

private:
    // FocusCountdown::View
    void showRemaining(qint64 seconds) override;
    void showFinished() override;
    void setButtonTitle(const QString &title) override;
    void playEndSound() override;
    void roomSay(const QString &text) override;
    void roomMove(const QString &spot) override;
    void hideWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void buildWindow();
    // Shows the countdown and the room as they are now in a window just built.
    void showState();
    // The stored memo in the editor, once the personal data is loaded.
    void showStoredMemo();
    void releaseWindow();
    QWidget *buildBand();
    QWidget *buildRoom();
    QWidget *buildTabs();
    void restoreTab();
    void setTabOrder();
    // Shows the tab at `index` and does what follows any change of tab.
    void selectTab(int index);
    void greet();
    void shareNote();
    void windowClosing();
    void placeOnScreen();

    Environment m_environment;
    std::unique_ptr<QWidget> m_window;
    RoomView *m_room = nullptr;
    QToolButton *m_menuButton = nullptr;
    QToolButton *m_shortcutsButton = nullptr;
    SegmentedControl *m_tabSelector = nullptr;
    QStackedWidget *m_tabs = nullptr;
    MemoPanel *m_memo = nullptr;
    MemoShareMenu *m_shareMenu = nullptr;
    FocusPanel *m_focusPanel = nullptr;
    TodoTab *m_todoTab = nullptr;
    std::unique_ptr<MemoSaver> m_memoSaver;
    bool m_waitsForModel = false;
    std::unique_ptr<FocusCountdown> m_focus;
    std::unique_ptr<Timer> m_releaseTimer;
    QList<QAction *> m_offeredEntries;
    // Where the mascot was sent while the window was let go.
    std::optional<QString> m_roomSpot;
    // Where the user left the window, once it has been placed.
    std::optional<QPoint> m_place;
    int m_greetingIndex = 0;
};

} // namespace zaz
