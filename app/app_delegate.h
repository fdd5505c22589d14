#pragma once

#include "app/status_menu.h"
#include "companion/companion_presenter.h"
#include "companion/one_shot_timer.h"
#include "platform/status_item.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QSize>

#include <functional>
#include <memory>

class QMenuBar;

// Owns everything long-lived and runs the launch sequence: the main menu, the floating
// companion (pinned if the user left it so), the status item with its menu and the
// greeting once a calendar day.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    enum class CharacterSize { small, standard, large };

    // The clock and the timers of the delegate and its companion; tests pass their own.
    struct Environment {
        OneShotTimerFactory makeTimer = makeQtOneShotTimer;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    AppDelegate();
    explicit AppDelegate(Environment environment);
    ~AppDelegate() override;

    // The companion's size in points for each size setting.
    static QSize pointSize(CharacterSize size);
    // "standard" and "large" as named, any other text small.
    static CharacterSize characterSizeNamed(const QString &name);
    // The "characterSize" setting: "standard" and "large" as named, anything else small.
    CharacterSize savedCharacterSize() const;

    // The launch sequence, once the event loop runs.
    void applicationDidFinishLaunching();
    // Greets 0.6 s from now unless today was greeted already; today is stored first.
    void greetIfFirstToday();

    CompanionPresenter *companion() const { return m_companion.get(); }

private:
    void makeCompanion();
    // The status item with the mascot's face, and its menu.
    void makeStatusItem();

    Environment m_environment;
    std::unique_ptr<CompanionPresenter> m_companion;
    std::unique_ptr<QMenuBar> m_mainMenu;
    QSettings m_settings;
    // Absent where the desktop offers no way to show one.
    std::unique_ptr<zaz::StatusItem> m_status;
    std::unique_ptr<zaz::StatusMenu> m_statusMenu;
    std::unique_ptr<OneShotTimer> m_greetingTimer;
};
