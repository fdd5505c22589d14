#pragma once

#include "app/dirivo_hand_off.h"
#include "app/status_menu.h"
#include "base/time_source.h"
#include "companion/companion_presenter.h"
#include "companion/daily_greeting.h"
#include "platform/settings_store.h"
#include "platform/status_item.h"

#include <QObject>

#include <memory>

class Model;
class QMenuBar;

namespace zaz {
class DashboardController;
}

// Owns everything long-lived and runs the launch sequence: the main menu, the floating
// companion (pinned if the user left it so), the status item with its menu and the
// greeting once a calendar day. It only connects the parts: each decides for itself.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The clock and timers, the user's settings and personal data, of the whole program.
    AppDelegate(zaz::TimeSource &time, zaz::SettingsStore &settings, Model &model);
    ~AppDelegate() override;

    // The launch sequence, once the event loop runs.
    void applicationDidFinishLaunching();

    CompanionPresenter *companion() const { return m_companion.get(); }
    zaz::DashboardController *dashboard() const { return m_dashboard.get(); }

private:
    void makeCompanion();
    // The status item with the mascot's face, and its menu.
    void makeStatusItem();
    void wireDashboard();
    // The application in front: the one Dirivo is asked about, and full-screen windows.
    void followFrontmostApplication();

    zaz::TimeSource &m_time;
    zaz::SettingsStore &m_settings;
    // Before the companion, which listens to it until its end.
    std::unique_ptr<zaz::FrontmostApplication> m_frontmost;
    std::unique_ptr<zaz::Workspace> m_workspace;
    std::unique_ptr<zaz::DirivoHandOff> m_handOff;
    std::unique_ptr<zaz::DashboardController> m_dashboard;
    std::unique_ptr<CompanionPresenter> m_companion;
    std::unique_ptr<QMenuBar> m_mainMenu;
    // Absent where the desktop offers no way to show one.
    std::unique_ptr<zaz::StatusItem> m_status;
    std::unique_ptr<zaz::StatusMenu> m_statusMenu;
    zaz::DailyGreeting m_greeting;
    std::unique_ptr<zaz::Timer> m_focusAutoStartTimer;
};
