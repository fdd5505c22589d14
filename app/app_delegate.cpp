#include "app/app_delegate.h"

#include "app/status_face.h"
#include "base/app_identity.h"
#include "companion/character_size.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/focus_settings.h"
#include "dashboard/main_menu.h"
#include "platform/status_item_factory.h"

#include <QCoreApplication>
#include <QMenuBar>

using namespace std::chrono_literals;

namespace {

const QString pinnedKey = QStringLiteral("companionPinned");
const QString characterSizeKey = QStringLiteral("characterSize");

} // namespace

AppDelegate::AppDelegate(zaz::TimeSource &time, zaz::SettingsStore &settings, Model &model)
    : m_time(time),
      m_settings(settings),
      m_dashboard(std::make_unique<zaz::DashboardController>(
          zaz::DashboardController::Environment{model, settings, time, zaz::focusScale()})),
      m_greeting(settings, time),
      m_focusAutoStartTimer(time.oneShotTimer())
{
    m_greeting.onGreet = [this] { m_companion->show(CompanionEvent::greeting()); };
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // No dock or taskbar entry: the companion's window is a tool window and, on macOS,
    // the bundle declares itself an agent. The main menu is the global one there; on
    // other systems the dashboard window will carry it.
#ifdef Q_OS_MACOS
    m_mainMenu.reset(buildMainMenu(nullptr));
#endif
    makeCompanion();
    if (m_settings.readBool(pinnedKey, false))
        m_companion->setPinned(true);
    makeStatusItem();
    followFrontmostApplication();
    wireDashboard();
    m_greeting.greetIfFirstToday();
    if (zaz::focusAutoStart()) {
        m_focusAutoStartTimer->start(1000ms, [this] {
            m_dashboard->present(QStringLiteral("集中"));
            m_dashboard->resetFocus();
            m_dashboard->toggleFocus();
        });
    }
}

void AppDelegate::wireDashboard()
{
    // The companion speaks through a countdown; a click on it opens the dashboard.
    m_dashboard->setOnFocusEvent([this](const CompanionEvent &event) { m_companion->show(event); });
    m_companion->onTap = [this] { m_dashboard->present(); };
    m_dashboard->onShowShortcuts = [this] { m_handOff->showDirivo(); };
}

void AppDelegate::followFrontmostApplication()
{
    m_frontmost = zaz::createFrontmostApplication();
    m_workspace = zaz::createWorkspace();
    m_handOff = std::make_unique<zaz::DirivoHandOff>(
        *m_frontmost, *m_workspace, QCoreApplication::applicationPid(), &zaz::askForDirivoGuide);
    m_companion->waitOutFullScreen(*m_frontmost);
}

void AppDelegate::makeCompanion()
{
    const QSize size = zaz::pointSize(zaz::characterSizeNamed(m_settings.readString(characterSizeKey)));
    m_companion = std::make_unique<CompanionPresenter>(size, PresenterModel::Environment{m_time, {}});
}

void AppDelegate::makeStatusItem()
{
    m_status = zaz::createStatusItem(QString::fromLatin1(appID), QStringLiteral("zaz"));
    zaz::setStatusFace(m_status.get(), QStringLiteral("default"));
    zaz::StatusMenu::Actions actions;
    actions.openDashboard = [this] { m_dashboard->present(); };
    actions.openMemo = [this] { m_dashboard->present(QStringLiteral("メモ")); };
    actions.openTodo = [this] { m_dashboard->present(QStringLiteral("ToDo")); };
    actions.openFocus = [this] { m_dashboard->present(QStringLiteral("集中")); };
    actions.summon = [this] { m_companion->show(CompanionEvent::summoned()); };
    actions.showDirivo = [this] { m_handOff->showDirivo(); };
    actions.quit = &QCoreApplication::quit;
    m_statusMenu = std::make_unique<zaz::StatusMenu>(std::move(actions), *m_companion, m_settings);
    if (m_status)
        m_status->setMenu(m_statusMenu->menu());
}
