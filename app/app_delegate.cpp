#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/companion_settings.h"
#include "app/first_paint_watch.h"
#include "app/reminder_alerts.h"

#include "base/app_identity.h"
#include "companion/character_size.h"
#include "companion/reminder_snoozes.h"
#include "companion/reminder_watcher.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/focus/focus_settings.h"
#include "dashboard/main_menu.h"
#include "dashboard/todo/reminders_access_dialog.h"
#include "dashboard/todo/todo_list.h"
#include "data/secure_store.h"
#include "platform/desktop_notifications_factory.h"
#include "platform/event_sound_factory.h"
#include "platform/frontmost_application_factory.h"
#include "platform/keychain_factory.h"
#include "platform/login_start_factory.h"
#include "platform/status_item_factory.h"
#include "platform/workspace_factory.h"
#include "reminders/caldav_module.h"
#include "reminders/reminders_store_factory.h"
#include "settings/settings_model.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

using namespace std::chrono_literals;

namespace zaz {

namespace {

// How long what waits for the companion's first frame waits at most.
constexpr std::chrono::milliseconds firstFrameWait{1000};

std::unique_ptr<Keychain> userKeychain()
{
    // The same back-end as the data key's; without a configuration folder nothing can
    // record which that is, and only the system's service is asked.
    if (const std::optional<QString> folder = SecureStore::defaultKeychainFolder())
        return createKeychain(*folder);
    return createSystemKeychain();
}

} // namespace

AppDelegate::AppDelegate(Environment environment)
    : m_environment(std::move(environment)),
      m_sound(m_environment.makeSound ? m_environment.makeSound() : createEventSound()),
      m_keychain(
          std::make_unique<KeychainWorker>(m_environment.makeKeychain ? m_environment.makeKeychain() : userKeychain())),
      m_calDavPasswordReader(std::make_unique<CalDavPasswordReader>(*m_keychain, m_environment.time)),
      m_reminders(std::make_unique<ReplaceableRemindersStore>(makeReminders())),
      m_storageAlert(m_environment.showStorageAlert ? m_environment.showStorageAlert : showStorageAlert),
      m_greeting(m_environment.settings, m_environment.time),
      m_putAway(m_environment.settings, m_environment.time),
      m_focusAutoStartTimer(m_environment.time.oneShotTimer())
{
    m_greeting.onGreet = [this] { m_companion->show(CompanionEvent::greeting()); };
    m_calDavPasswordReader->onAnswer = [this] { replaceReminders(); };
    m_putAway.onChanged = [this](bool away) {
        m_companion->setPutAway(away);
        if (m_statusMenu)
            m_statusMenu->showPutAway(away);
    };
}

AppDelegate::~AppDelegate() = default;

std::unique_ptr<RemindersStore> AppDelegate::makeReminders()
{
    // The question about the store is asked over the dashboard, where its button is.
    VdirRemindersStore::AskUser askUser = [this](const QString &folder, std::function<void(bool)> answer) {
        askRemindersAccess(dashboard()->window(), folder, std::move(answer));
    };
    const CalDavPassword password = calDavPassword();
    if (m_environment.makeReminders)
        return m_environment.makeReminders(std::move(askUser), password);
    const std::optional<QString> dataFile = SecureStore::defaultFile();
    const std::optional<QString> dataFolder =
        dataFile ? std::optional(QFileInfo(*dataFile).absolutePath()) : std::nullopt;
    return createRemindersStore(m_environment.settings, dataFolder, std::move(askUser), m_environment.time, password,
        [this] { return calDavBackend(); });
}

CalDavBackendLookup AppDelegate::calDavBackend() const
{
    return m_environment.calDavBackend ? m_environment.calDavBackend() : programCalDavModule();
}

void AppDelegate::replaceReminders()
{
    m_reminders->replace(makeReminders());
    // A tab on show connects the new store itself.
    const bool tabConnects = m_todoList && m_todoList->shown();
    if (m_todoList)
        m_todoList->storeReplaced();
    // What the user chose (or the account's password just read) is their yes: the program's
    // own folder is connected as a server account is, and the watcher looks at it at once.
    if (!tabConnects)
        connectWithoutQuestion(StoresConnected::AnyUnasked);
    if (m_reminderWatcher)
        m_reminderWatcher->start();
}

void AppDelegate::connectWithoutQuestion(StoresConnected which)
{
    // A store without a password or a usable account says why in the tab instead.
    if ((which == StoresConnected::ServerAccount &&
            configuredRemindersPlace(m_environment.settings) != RemindersPlace::CalDav) ||
        !m_reminders->unavailableReason().isEmpty() || m_reminders->asksForAccess() ||
        m_reminders->access() != RemindersAccess::NotDetermined || (m_todoList && m_todoList->connecting()))
        return;
    todoList().connectReminders();
}

CalDavPassword AppDelegate::calDavPassword()
{
    if (configuredRemindersPlace(m_environment.settings) != RemindersPlace::CalDav)
        return {};
    return m_calDavPasswordReader->password(calDavPasswordAccount(configuredCalDavAccount(m_environment.settings)));
}

TodoList &AppDelegate::todoList()
{
    if (!m_todoList) {
        m_todoList = std::make_unique<TodoList>(TodoList::Environment{*m_reminders, m_environment.settings,
            m_environment.model(), m_environment.time, &QApplication::beep, TodoList::openWithDesktop,
            [this] { return remindersWebAddress(m_environment.settings); }});
        // What the list shows or completes, the status item and notifications follow.
        connect(m_todoList.get(), &TodoList::cameIntoView, this, [this] {
            if (m_reminderAlerts)
                m_reminderAlerts->todoSeen();
        });
        connect(m_todoList.get(), &TodoList::completed, this, [this](const QString &identifier) {
            if (m_reminderAlerts)
                m_reminderAlerts->completed(identifier);
        });
    }
    return *m_todoList;
}

DashboardController *AppDelegate::dashboard()
{
    if (!m_dashboard) {
        m_dashboard = std::make_unique<DashboardController>(dashboardEnvironment());
        wireDashboard();
    }
    return m_dashboard.get();
}

DashboardController::Environment AppDelegate::dashboardEnvironment()
{
    DashboardController::Environment environment{
        m_environment.model(), m_environment.settings, m_environment.time, todoList(), focusScale()};
    environment.sound = m_sound.get();
    return environment;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // No dock or taskbar entry: the companion's window is a tool window and, on macOS,
    // the bundle declares itself an agent. The main menu is the global one there; on
    // other systems the dashboard window will carry it.
#ifdef Q_OS_MACOS
    m_mainMenu.reset(buildMainMenu(nullptr));
#endif
    makeCompanion();
    if (m_environment.settings.readBool(companionPinnedKey, false))
        m_companion->setPinned(true);
    makeStatusItem();
    if (m_dashboard)
        offerStatusMenuOnDashboard();
    offerStatusMenuElsewhere();
    m_frontmost = createFrontmostApplication();
    m_companion->waitOutFullScreen(*m_frontmost);
    m_companion->onTap = [this] { dashboard()->present(); };
    watchStorage();
    m_greeting.greetIfFirstToday();
    if (focusAutoStart()) {
        m_focusAutoStartTimer->start(1000ms, [this] {
            DashboardController *board = dashboard();
            board->present(QStringLiteral("集中"));
            board->resetFocus();
            board->toggleFocus();
        });
    }
    afterFirstFrame([this] { finishLaunching(); });
}

void AppDelegate::afterFirstFrame(std::function<void()> work)
{
    QWidget *window = m_companion->window();
    if (!window->isVisible()) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        return;
    }
    // Seen before the paint is done: the work is queued behind it. A window that is never
    // painted holds it up no longer than a slow first frame would.
    auto *watch = new FirstPaintWatch(std::move(work), m_environment.time, firstFrameWait, this);
    window->installEventFilter(watch);
}

void AppDelegate::finishLaunching()
{
    m_environment.model();
    setApplicationIcon();
    // From now on it follows the application in front, the one Dirivo is asked about.
    handOff();
    watchReminders();
}

DirivoHandOff &AppDelegate::handOff()
{
    if (!m_handOff) {
        m_workspace = createWorkspace();
        m_handOff = std::make_unique<DirivoHandOff>(
            *m_frontmost, *m_workspace, QCoreApplication::applicationPid(), &askForDirivoGuide);
        m_handOff->onPageNotOpened = &tellPageNotOpened;
    }
    return *m_handOff;
}

void AppDelegate::makeCompanion()
{
    const QSize size = pointSize(characterSizeNamed(m_environment.settings.readString(characterSizeKey)));
    m_companion = std::make_unique<CompanionPresenter>(size, PresenterModel::Environment{m_environment.time, {}});
    m_companion->rememberPlacesIn(m_environment.settings);
    m_putAway.restore();
}

void AppDelegate::makeStatusItem()
{
    m_status = m_environment.makeStatusItem ? m_environment.makeStatusItem()
                                            : createStatusItem(QString::fromLatin1(appID), QStringLiteral("zaz"));
    m_statusFace = std::make_unique<StatusFace>(m_status.get());
    StatusMenu::Actions actions;
    actions.openDashboard = [this] { dashboard()->present(); };
    actions.openMemo = [this] { dashboard()->present(QStringLiteral("メモ")); };
    actions.openTodo = [this] { dashboard()->present(QStringLiteral("ToDo")); };
    actions.openFocus = [this] { dashboard()->present(QStringLiteral("集中")); };
    // The countdown runs in the dashboard's controller, whose window stays closed.
    actions.toggleFocus = [this] { dashboard()->toggleFocus(); };
    // Called for, a companion put away comes back.
    actions.summon = [this] {
        m_putAway.end();
        m_companion->show(CompanionEvent::summoned());
    };
    actions.putAway = [this](PutAway::Span span) { m_putAway.start(span); };
    actions.comeBack = [this] { m_putAway.end(); };
    actions.showDirivo = [this] { handOff().showDirivo(); };
    actions.openSettings = [this] { openSettings(); };
    actions.quit = &QCoreApplication::quit;
    m_statusMenu = std::make_unique<StatusMenu>(std::move(actions), *m_companion, m_environment.settings);
    m_statusMenu->showPutAway(m_putAway.active());
    if (m_status)
        m_status->setMenu(m_statusMenu->menu());
}

void AppDelegate::offerStatusMenuElsewhere()
{
    // Offered whether or not a panel shows the status item: a panel can come and go
    // during the session, and a right click on the companion is where people look.
    QMenu *statusMenu = m_statusMenu->menu();
    m_companion->onMenu = [statusMenu](QPoint at) { statusMenu->popup(at); };
}

void AppDelegate::offerStatusMenuOnDashboard()
{
    // The same entries, so their check marks agree; quitting is in the application menu.
    QList<QAction *> entries = m_statusMenu->menu()->actions();
    entries.removeOne(m_statusMenu->quitItem());
    while (!entries.isEmpty() && entries.last()->isSeparator())
        entries.removeLast();
    m_dashboard->offerMenuEntries(entries);
}

void AppDelegate::wireDashboard()
{
    // The companion speaks through a countdown and the face in the status item follows
    // it, with the time left. A click on the companion opens the dashboard.
    m_dashboard->setOnFocusEvent([this](const CompanionEvent &event) {
        m_companion->show(event);
        if (m_statusMenu)
            m_statusMenu->showFocusState(m_dashboard->focus().state());
        if (const std::optional<QString> face = statusFaceAfter(event))
            m_statusFace->showFace(*face);
    });
    m_dashboard->setOnFocusRemaining([this](std::optional<qint64> seconds) {
        m_statusFace->showRemaining(seconds, m_dashboard->focus().selectedSeconds());
    });
    m_dashboard->onShowShortcuts = [this] { handOff().showDirivo(); };
    // A second start can ask for the dashboard before the launch has made the menu.
    if (m_statusMenu)
        offerStatusMenuOnDashboard();
}

void AppDelegate::watchStorage()
{
    connect(&m_environment.store, &SecureStore::failed, this,
        [this](const QString &message) { m_storageAlert.report(message); });
    // A failure found while the data was first read was posted before the launch began and may have gone out already:
    // it is shown now, and its notice arriving later shows nothing more.
    if (const std::optional<QString> &message = m_environment.store.errorMessage())
        m_storageAlert.report(*message);
}

void AppDelegate::watchReminders()
{
    m_notifications =
        m_environment.makeNotifications ? m_environment.makeNotifications() : createDesktopNotifications();
    m_reminderAlerts = std::make_unique<ReminderAlerts>(ReminderAlerts::Environment{*m_reminders,
        m_environment.settings, m_environment.time, m_notifications.get(), m_sound.get(), &QApplication::beep});
    m_reminderSnoozes = std::make_unique<ReminderSnoozes>(*m_reminders, m_environment.time, m_environment.settings);
    m_reminderAlerts->onUnseenChanged = [this](
                                            const QStringList &titles) { m_statusFace->showUnseenReminders(titles); };
    m_reminderAlerts->onOpenTodo = [this] { dashboard()->present(QStringLiteral("ToDo")); };
    m_reminderAlerts->onSnooze = [this](const Reminder &reminder) { m_reminderSnoozes->snooze(reminder); };
    m_reminderAlerts->onCompleted = [this] {
        if (m_todoList && m_todoList->shown())
            m_todoList->loadReminders();
    };
    m_reminderSnoozes->onDue = [this](const Reminder &reminder) { announceReminder(reminder); };
    m_reminderSnoozes->start();

    m_reminderWatcher = std::make_unique<ReminderWatcher>(*m_reminders, m_environment.time, m_environment.settings);
    m_reminderWatcher->onDue = [this](const Reminder &reminder) { announceReminder(reminder); };
    // A server that was down or failing at launch is asked again at the watcher's rhythm
    // until it answers.
    m_reminderWatcher->onNoAccess = [this] { connectWithoutQuestion(StoresConnected::ServerAccount); };
    m_reminderWatcher->start();
}

void AppDelegate::announceReminder(const Reminder &reminder)
{
    m_companion->show(CompanionEvent::reminderDue(reminder.title));
    m_reminderAlerts->announce(reminder);
}

void AppDelegate::openSettings()
{
    if (!m_settingsWindow) {
        m_loginStart = m_environment.makeLoginStart
            ? m_environment.makeLoginStart()
            : createLoginStart(QString::fromLatin1(appID), QCoreApplication::applicationFilePath());
        m_settingsModel = std::make_unique<SettingsModel>(m_environment.settings, *m_loginStart);
        m_calDavSetup = std::make_unique<CalDavSetup>(m_environment.settings, *m_keychain,
            [this](const QString &address, const QString &user, const QString &password, CalDavDiscovery::Done done) {
                discoverCalDav(address, user, password, std::move(done));
            });
        // Another place takes effect at once: the to-do tab and the watcher read the new store.
        connect(m_settingsModel.get(), &SettingsModel::remindersPlaceChanged, this, &AppDelegate::replaceReminders);
        // The password may be new even where the account is the same: it is read again.
        connect(m_calDavSetup.get(), &CalDavSetup::accountChanged, this, [this] {
            m_calDavPasswordReader->forget();
            replaceReminders();
        });
        m_settingsWindow = std::make_unique<SettingsWindow>(*m_settingsModel, *m_calDavSetup,
            m_environment.chooseFolder ? m_environment.chooseFolder : SettingsWindow::systemFolderDialog());
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void AppDelegate::discoverCalDav(
    const QString &address, const QString &userName, const QString &password, CalDavDiscovery::Done done)
{
    if (!m_calDavDiscovery) {
        const CalDavBackendLookup found = calDavBackend();
        if (!found.backend) {
            // Answered later, as a server would be.
            QMetaObject::invokeMethod(
                this,
                [done = std::move(done), problem = found.problem] {
                    done(CalDavFailure{CalDavFailureKind::Unreachable, problem});
                },
                Qt::QueuedConnection);
            return;
        }
        m_calDavDiscovery = found.backend->createDiscovery(m_environment.time);
    }
    m_calDavDiscovery->start(address, userName, password, std::move(done));
}

} // namespace zaz
