#include "app/app_delegate.h"

#include "app/status_face.h"
#include "base/app_identity.h"
#include "companion/character_size.h"
#include "dashboard/main_menu.h"
#include "platform/status_item_factory.h"

#include <QCoreApplication>
#include <QMenuBar>

namespace {

const QString pinnedKey = QStringLiteral("companionPinned");
const QString characterSizeKey = QStringLiteral("characterSize");

} // namespace

AppDelegate::AppDelegate(zaz::TimeSource &time, zaz::SettingsStore &settings)
    : m_time(time), m_settings(settings), m_greeting(settings, time)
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
    m_greeting.greetIfFirstToday();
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
    // The dashboard's entries are connected once there is a dashboard.
    zaz::StatusMenu::Actions actions;
    actions.summon = [this] { m_companion->show(CompanionEvent::summoned()); };
    actions.quit = &QCoreApplication::quit;
    m_statusMenu = std::make_unique<zaz::StatusMenu>(std::move(actions), *m_companion, m_settings);
    if (m_status)
        m_status->setMenu(m_statusMenu->menu());
}
