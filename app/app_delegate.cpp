#include "app/app_delegate.h"

#include "app/main_menu.h"
#include "app/status_face.h"
#include "app/user_defaults.h"
#include "base/app_identity.h"
#include "companion/companion_clock.h"
#include "platform/status_item_factory.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QSettings>

using namespace std::chrono_literals;

namespace {

const QString pinnedKey = QStringLiteral("companionPinned");
const QString characterSizeKey = QStringLiteral("characterSize");
const QString lastGreetingDayKey = QStringLiteral("companionLastGreetingDay");

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Environment{})
{
}

AppDelegate::AppDelegate(Environment environment)
    : m_environment(std::move(environment)), m_greetingTimer(m_environment.makeTimer())
{
}

AppDelegate::~AppDelegate() = default;

QSize AppDelegate::pointSize(CharacterSize size)
{
    switch (size) {
    case CharacterSize::standard:
        return {140, 201};
    case CharacterSize::large:
        return {168, 241};
    case CharacterSize::small:
        break;
    }
    return {112, 161};
}

AppDelegate::CharacterSize AppDelegate::characterSizeNamed(const QString &name)
{
    if (name == u"standard")
        return CharacterSize::standard;
    if (name == u"large")
        return CharacterSize::large;
    return CharacterSize::small;
}

AppDelegate::CharacterSize AppDelegate::savedCharacterSize() const
{
    return characterSizeNamed(UserDefaults::readString(QSettings(), characterSizeKey));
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
    if (UserDefaults::readBool(QSettings(), pinnedKey, false))
        m_companion->setPinned(true);
    makeStatusItem();
    greetIfFirstToday();
}

void AppDelegate::makeCompanion()
{
    m_companion = std::make_unique<CompanionPresenter>(
        pointSize(savedCharacterSize()), PresenterModel::Environment{m_environment.makeTimer, m_environment.now, {}});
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

void AppDelegate::greetIfFirstToday()
{
    const QString today = CompanionClock::dayKey(m_environment.now());
    QSettings settings;
    if (UserDefaults::readString(settings, lastGreetingDayKey) == today)
        return;
    // Stored before the greeting, so a second launch within the delay does not greet too.
    settings.setValue(lastGreetingDayKey, today);
    settings.sync();
    m_greetingTimer->start(600ms, [this] { m_companion->show(CompanionEvent::greeting()); });
}
