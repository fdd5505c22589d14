#pragma once

#include "app/caldav_password_reader.h"
#include "app/dirivo_hand_off.h"
#include "app/status_face.h"
#include "app/status_menu.h"
#include "app/storage_alert.h"
#include "base/time_source.h"
#include "companion/companion_presenter.h"
#include "companion/daily_greeting.h"
#include "companion/put_away.h"
#include "dashboard/dashboard_controller.h"
#include "platform/desktop_notifications.h"
#include "platform/event_sound.h"
#include "platform/keychain_worker.h"
#include "platform/login_start.h"
#include "platform/settings_store.h"
#include "platform/status_item.h"
#include "reminders/caldav/caldav_backend.h"
#include "reminders/reminders_store.h"
#include "reminders/reminders_store_factory.h"
#include "reminders/replaceable_reminders_store.h"
#include "reminders/vdir/vdir_reminders_store.h"
#include "settings/caldav_setup.h"
#include "settings/settings_window.h"

#include <QObject>

#include <functional>
#include <memory>

class QMenuBar;

namespace zaz {

class Model;
class ReminderAlerts;
class ReminderSnoozes;
class ReminderWatcher;
class SecureStore;
class SettingsModel;
class TodoList;

// Owns everything long-lived and runs the launch sequence: the main menu, the floating
// companion (pinned if the user left it so), the status item with its menu, the focus
// countdown beside its face, the storage alert, the reminder watcher and the greeting
// once a calendar day; and the settings window, whose store choice it carries out. It only connects the parts: each
// decides for itself.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the program runs on. The three makers stand in for the system's own status
    // item, reminders store and alert; left empty, those are used.
    struct Environment {
        // The clock and timers, the user's settings and personal data, of the whole program.
        TimeSource &time;
        SettingsStore &settings;
        // The personal data, loaded when first asked for: after the companion's first
        // frame, or sooner when the dashboard is opened before.
        std::function<Model &()> model;
        // The store that keeps the personal data, whose failures the user is told of.
        SecureStore &store;
        // The user's reminders store; `askUser` asks for access over the dashboard, and
        // `password` is what the keychain has said so far about the CalDAV account's.
        std::function<std::unique_ptr<RemindersStore>(
            VdirRemindersStore::AskUser askUser, const CalDavPassword &password)>
            makeReminders;
        // The item in the desktop's panel; none where the desktop offers no way to show one.
        std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
        StorageAlert::Show showStorageAlert;
        // Starting with the user's session, and the folder dialog of the settings window;
        // left empty, the desktop's own.
        std::function<std::unique_ptr<LoginStart>()> makeLoginStart;
        SettingsWindow::ChooseFolder chooseFolder;
        // The desktop's sound theme; left empty, the system's.
        std::function<std::unique_ptr<EventSound>()> makeSound;
        // The keychain that holds the CalDAV account's password; left empty, the user's.
        std::function<std::unique_ptr<Keychain>()> makeKeychain;
        // What reaches a CalDAV server, asked for once an account is used; left empty, the
        // module loaded then.
        FindCalDavBackend calDavBackend;
        // The desktop's notifications, made once the launch is done; left empty, the
        // session's notification service.
        std::function<std::unique_ptr<DesktopNotifications>()> makeNotifications;
    };

    explicit AppDelegate(Environment environment);
    ~AppDelegate() override;

    // The launch sequence, once the event loop runs. What the companion does not need to
    // show itself waits until it is drawn: the personal data, the reminders, the
    // application icon and the hand-off to Dirivo.
    void applicationDidFinishLaunching();

    CompanionPresenter *companion() const { return m_companion.get(); }
    // The dashboard, built on first use: most runs never open it, and it is the largest
    // part of the program.
    DashboardController *dashboard();
    bool dashboardBuilt() const { return m_dashboard != nullptr; }
    StatusMenu *statusMenu() const { return m_statusMenu.get(); }
    const PutAway &putAway() const { return m_putAway; }
    // The settings window, made when first opened.
    SettingsWindow *settingsWindow() const { return m_settingsWindow.get(); }
    void openSettings();

private:
    std::unique_ptr<RemindersStore> makeReminders();
    // The to-do list over the reminders store, made on first use: by the dashboard, or
    // to connect a server account the user has given.
    TodoList &todoList();

    // Makes the reminders store again from the settings, for the to-do tab and the watcher.
    void replaceReminders();
    // The CalDAV account's password as far as the keychain has answered; asks it when the
    // account is not the one asked about last.
    CalDavPassword calDavPassword();
    CalDavBackendLookup calDavBackend() const;
    // Asks the CalDAV server of the settings window's form for the account's collections.
    void discoverCalDav(
        const QString &address, const QString &userName, const QString &password, CalDavDiscovery::Done done);
    enum class StoresConnected {
        ServerAccount, // only a CalDAV account
        AnyUnasked,    // any store that needs no question, the program's own folder too
    };
    // Connects the store in place without waiting for the to-do tab, when it needs no
    // question and is not connected yet: a server account's settings are the user's yes,
    // and the reminder watcher announces from the start.
    void connectWithoutQuestion(StoresConnected which);
    DashboardController::Environment dashboardEnvironment();
    // The companion where the user put it, put away if it was when the program last ran.
    void makeCompanion();
    // The status item with the mascot's face, and its menu.
    void makeStatusItem();
    // The status menu from the companion's right click and the dashboard's menu button,
    // for desktops whose panel shows no status items.
    void offerStatusMenuElsewhere();
    void offerStatusMenuOnDashboard();
    // Connects a dashboard just built to the companion, the status item and the menus.
    void wireDashboard();
    // Calls `work` from the event loop once the companion's window has been painted, or
    // right after the launch when it is not shown, or when a shown window has not been
    // painted a moment later.
    void afterFirstFrame(std::function<void()> work);
    void finishLaunching();
    void watchStorage();
    void watchReminders();
    // A reminder due, or due again after being put off: the companion says it, and the
    // desktop is told.
    void announceReminder(const Reminder &reminder);
    // The hand-off to Dirivo, made on first use; it reads the desktop's application entries.
    DirivoHandOff &handOff();

    Environment m_environment;
    // Before the dashboard, which plays it at the end of a countdown.
    std::unique_ptr<EventSound> m_sound;
    // Before the companion, which listens to it until its end.
    std::unique_ptr<FrontmostApplication> m_frontmost;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<DirivoHandOff> m_handOff;
    // Off the UI thread: a locked keyring may take its time.
    std::unique_ptr<KeychainWorker> m_keychain;
    std::unique_ptr<CalDavPasswordReader> m_calDavPasswordReader;
    // The store the user chose; the settings window can change it while the program runs.
    std::unique_ptr<ReplaceableRemindersStore> m_reminders;
    // Lent to the dashboard, which it outlives.
    std::unique_ptr<TodoList> m_todoList;
    // Made by dashboard(); it calls back into the companion and the status item, which
    // are made at launch, before anything can ask for it.
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<CompanionPresenter> m_companion;
    std::unique_ptr<QMenuBar> m_mainMenu;
    std::unique_ptr<StatusMenu> m_statusMenu;
    // Absent where the desktop offers no way to show one; shows m_statusMenu, so it goes first.
    std::unique_ptr<StatusItem> m_status;
    // The face and the countdown in m_status.
    std::unique_ptr<StatusFace> m_statusFace;
    StorageAlert m_storageAlert;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<ReminderAlerts> m_reminderAlerts;
    std::unique_ptr<ReminderSnoozes> m_reminderSnoozes;
    std::unique_ptr<ReminderWatcher> m_reminderWatcher;
    DailyGreeting m_greeting;
    PutAway m_putAway;
    std::unique_ptr<Timer> m_focusAutoStartTimer;
    std::unique_ptr<LoginStart> m_loginStart;
    std::unique_ptr<SettingsModel> m_settingsModel;
    // Made when the form first connects.
    std::unique_ptr<CalDavDiscovery> m_calDavDiscovery;
    std::unique_ptr<CalDavSetup> m_calDavSetup;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};

} // namespace zaz
