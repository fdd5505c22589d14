#include "dashboard/dashboard_controller.h"

#include "base/desktop_texts.h"
#include "dashboard/focus/focus_panel.h"
#include "dashboard/focus/focus_tab.h"
#include "dashboard/main_menu.h"
#include "dashboard/memo/memo_panel.h"
#include "dashboard/memo/memo_tab.h"
#include "dashboard/room/room_view.h"
#include "dashboard/segmented_control.h"
#include "dashboard/tab_frame.h"
#include "dashboard/todo/todo_list.h"
#include "dashboard/todo/todo_tab.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace zaz {

namespace {

const QString tabKey = QStringLiteral("dashboardTab");

// In points: the window's content, its smallest size (or what the controls need, if more),
// the band at the top (which holds
// the menu button where the system keeps its own title bar), the room.
constexpr QSize contentSize(468, 607);
constexpr QSize minimumContentSize(440, 567);
constexpr int bandHeight = 34;
constexpr int sideInset = 14;
constexpr int bottomInset = 14;
constexpr int stackSpacing = 9;
constexpr int roomHeight = 322;
// The shortcuts button's distance from the room's top and trailing edges.
constexpr int shortcutsInset = 8;

// What the room says when each tab is chosen, by tab index.
const QStringList &tabWords()
{
    static const QStringList words{
        QStringLiteral("思いついたこと、ここに置こう。"),
        QStringLiteral("今日の分だけ、軽く整えよう。"),
        QStringLiteral("少しだけ、一緒に集中しよう。"),
    };
    return words;
}

// Puts `entries` above the menu's own, with a line between.
void putAbove(QMenu *menu, const QList<QAction *> &entries)
{
    if (entries.isEmpty())
        return;
    QAction *first = menu->actions().value(0);
    menu->insertActions(first, entries);
    menu->insertSeparator(first);
}

QToolButton *makeIconButton(const QString &glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    // The glyph means nothing read aloud: the button is known by its name.
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

const QStringList &DashboardController::sections()
{
    static const QStringList names{QStringLiteral("メモ"), QStringLiteral("ToDo"), QStringLiteral("集中")};
    return names;
}

const QStringList &DashboardController::greetings()
{
    static const QStringList words{
        QStringLiteral("ここにいるよ。"),
        QStringLiteral("ひとつずつで大丈夫。"),
        QStringLiteral("今日もおつかれさま。"),
    };
    return words;
}

DashboardController::DashboardController(Environment environment)
    : m_environment(std::move(environment)), m_releaseTimer(m_environment.time.oneShotTimer())
{
    connect(&m_environment.todoList, &TodoList::roomSays, this, &DashboardController::roomSay);
    m_memoTab =
        std::make_unique<MemoTab>(m_environment.model, m_environment.time, m_environment.share, m_environment.beep);
    FocusTab::Window window{[this](const QString &text) { roomSay(text); },
        [this](const QString &spot) { roomMove(spot); }, [this] { hideWindow(); }};
    m_focusTab = std::make_unique<FocusTab>(std::move(window), m_environment.settings, m_environment.sound,
        m_environment.beep, m_environment.focusScale, m_environment.time);
    buildWindow();
}

DashboardController::~DashboardController() = default;

void DashboardController::buildWindow()
{
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("zaz"));
    m_window->resize(contentSize);
    m_window->installEventFilter(this);
    // Escape closes it as Ctrl+W does: a window opened for a moment from the companion.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    connect(escape, &QShortcut::activated, m_window.get(), &QWidget::close);

    m_tabSelector = new SegmentedControl(sections(), m_window.get());
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(sideInset, 0, sideInset, bottomInset);
    stack->setSpacing(stackSpacing);
    stack->addWidget(buildRoom());
    stack->addWidget(m_tabSelector);
    stack->addWidget(new TabFrame(buildTabs(), m_window.get()), 1);

    auto *column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBand());
    column->addLayout(stack, 1);

    connect(m_tabSelector, &SegmentedControl::selected, this, &DashboardController::selectTab);

    restoreTab();
    setTabOrder();
    // The room animates only while the window is shown.
    m_room->stop();
    // Styled, laid out and with its system window made now, so that the first present()
    // has only to paint.
    m_window->ensurePolished();
    m_window->layout()->activate();
    // Smaller than that, no tab would keep room for its controls below the room.
    m_window->setMinimumSize(minimumContentSize.expandedTo(m_window->layout()->minimumSize()));
    m_window->winId();
    if (m_place)
        m_window->move(*m_place);
    showState();
}

void DashboardController::showState()
{
    if (m_roomSpot)
        m_room->moveTo(*m_roomSpot);
}

void DashboardController::releaseWindow()
{
    if (!m_window || m_window->isVisible())
        return;
    m_memoTab->release();
    m_focusTab->release();
    m_roomSpot = m_room->spot();
    if (m_place)
        m_place = m_window->pos();
    m_room = nullptr;
    m_menuButton = nullptr;
    m_shortcutsButton = nullptr;
    m_tabSelector = nullptr;
    m_tabs = nullptr;
    m_todoTab = nullptr;
    m_window.reset();
    m_environment.returnFreeMemory();
}

void DashboardController::offerMenuEntries(const QList<QAction *> &entries)
{
    m_offeredEntries = entries;
    if (m_menuButton)
        putAbove(m_menuButton->menu(), m_offeredEntries);
}

QWidget *DashboardController::buildBand()
{
    auto *band = new QWidget(m_window.get());
    band->setFixedHeight(bandHeight);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(sideInset, 0, sideInset, 0);
#ifndef Q_OS_MACOS
    // The system draws its own title bar here, so the main menu lives in the band, and
    // its shortcuts work in the window.
    m_menuButton = makeIconButton(QStringLiteral("☰"), QStringLiteral("メニュー"), band);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_menuButton);
    for (QMenu *submenu : buildMainMenus(menu)) {
        menu->addMenu(submenu);
        m_window->addActions(submenu->actions());
    }
    putAbove(menu, m_offeredEntries);
    m_menuButton->setMenu(menu);
    row->addWidget(m_menuButton);
#endif
    row->addStretch();
    return band;
}

QWidget *DashboardController::buildRoom()
{
    m_room = new RoomView(m_environment.time, m_window.get());
    m_room->setFixedHeight(roomHeight);
    m_room->onActorTap = [this] { greet(); };
    m_room->installEventFilter(this);

    m_shortcutsButton = makeIconButton(desktop_texts::shortcutsGlyph(), QStringLiteral("ショートカット"), m_room);
    m_shortcutsButton->setToolTip(desktop_texts::shortcutsTooltip());
    connect(m_shortcutsButton, &QToolButton::clicked, this, [this] {
        if (onShowShortcuts)
            onShowShortcuts();
    });
    return m_room;
}

QWidget *DashboardController::buildTabs()
{
    m_tabs = new QStackedWidget(m_window.get());
    MemoPanel *memo = m_memoTab->build(m_tabs);
    FocusPanel *focus = m_focusTab->build(m_tabs);
    m_todoTab = new TodoTab(m_environment.todoList, m_tabs);
    m_tabs->addWidget(memo);
    m_tabs->addWidget(m_todoTab);
    m_tabs->addWidget(focus);
    return m_tabs;
}

void DashboardController::restoreTab()
{
    const int index = int(sections().indexOf(m_environment.settings.readString(tabKey)));
    if (index < 0)
        return;
    m_tabs->setCurrentIndex(index);
    m_tabSelector->setSelectedIndex(index);
}

void DashboardController::setTabOrder()
{
    QList<QWidget *> chain;
    if (m_menuButton)
        chain << m_menuButton;
    chain << m_shortcutsButton;
    for (int index = 0; index < m_tabSelector->count(); ++index)
        chain << m_tabSelector->segment(index);
    chain << m_memoTab->tabChain() << m_todoTab->tabChain() << m_focusTab->tabChain();
    for (qsizetype index = 1; index < chain.size(); ++index)
        QWidget::setTabOrder(chain[index - 1], chain[index]);
}

int DashboardController::currentTab() const
{
    if (m_tabs)
        return m_tabs->currentIndex();
    return std::max(0, int(sections().indexOf(m_environment.settings.readString(tabKey))));
}

void DashboardController::selectTab(int index)
{
    if (index < 0 || index >= sections().size() || index == m_tabs->currentIndex())
        return;
    m_tabs->setCurrentIndex(index);
    m_environment.settings.setValue(tabKey, sections()[index]);
    m_tabSelector->setSelectedIndex(index);
    m_room->say(tabWords()[index]);
}

void DashboardController::greet()
{
    m_room->say(greetings()[m_greetingIndex % greetings().size()]);
    ++m_greetingIndex;
}

void DashboardController::present(const std::optional<QString> &section)
{
    m_releaseTimer->cancel();
    if (!m_window)
        buildWindow();
    const int shownTab = currentTab();
    if (section)
        selectTab(int(sections().indexOf(*section)));
    // Shown again without a change of tab, the to-do tab has no show of its own to read
    // the store again on.
    if (m_window->isVisible() && m_tabs->currentWidget() == m_todoTab && currentTab() == shownTab)
        m_todoTab->presentedAgain();
    placeOnScreen();
    // Opened for the first time or on a named tab (from a menu), the keyboard goes to the
    // tab's own control (the memo's text, the timer's button, so that Return starts it,
    // the to-do entry or, until the store is connected, its button); otherwise it stays
    // where the user left it.
    if (!m_window->focusWidget() || section) {
        if (m_tabs->currentWidget() == m_memoTab->panel())
            m_memoTab->focusEntry();
        else if (m_tabs->currentWidget() == m_focusTab->panel())
            m_focusTab->focusEntry();
        else
            m_todoTab->focusEntry();
    }
    m_window->show();
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    m_room->resume();
    // A running countdown has put the mascot where it belongs.
    if (!m_focusTab->countdown().running())
        m_room->moveTo(m_room->paletteName() == u"night" ? QStringLiteral("bed") : QStringLiteral("idle"));
    m_room->update();
}

void DashboardController::placeOnScreen()
{
    // The first time, and whenever the screen it was on has gone, the window is centred
    // on the screen the pointer is on; otherwise it opens where the user left it.
    if (m_place && QGuiApplication::screenAt(m_window->frameGeometry().center()))
        return;
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    // On a screen smaller than the window, its title bar stays in reach.
    m_window->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
    m_place = m_window->pos();
}

MemoPanel *DashboardController::memo() const
{
    return m_memoTab->panel();
}

MemoShareMenu *DashboardController::shareMenu() const
{
    return m_memoTab->shareMenu();
}

FocusPanel *DashboardController::focusPanel() const
{
    return m_focusTab->panel();
}

const FocusCountdown &DashboardController::focus() const
{
    return m_focusTab->countdown();
}

void DashboardController::resetFocus()
{
    m_focusTab->countdown().reset();
}

void DashboardController::toggleFocus()
{
    m_focusTab->countdown().toggle();
}

void DashboardController::setOnFocusEvent(std::function<void(const CompanionEvent &)> callback)
{
    m_focusTab->countdown().setOnFocusEvent(std::move(callback));
}

void DashboardController::setOnFocusRemaining(std::function<void(std::optional<qint64>)> callback)
{
    m_focusTab->countdown().onFocusRemaining = std::move(callback);
}

void DashboardController::windowClosing()
{
    m_memoTab->save();
    m_room->stop();
    m_releaseTimer->start(releaseDelay, [this] { releaseWindow(); });
}

bool DashboardController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_room && event->type() == QEvent::Resize) {
        m_shortcutsButton->adjustSize();
        m_shortcutsButton->move(m_room->width() - shortcutsInset - m_shortcutsButton->width(), shortcutsInset);
    } else if (watched == m_window.get()) {
        if (event->type() == QEvent::Close) {
            // Closing only hides the window; the memo is saved now, the room rests.
            windowClosing();
        } else if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_window->windowHandle()) {
            // The window moves when its background is dragged.
            m_window->windowHandle()->startSystemMove();
        }
    }
    return QObject::eventFilter(watched, event);
}

// What the countdown does to the rest of the window.

void DashboardController::roomSay(const QString &text)
{
    if (m_room)
        m_room->say(text);
}

void DashboardController::roomMove(const QString &spot)
{
    if (m_room)
        m_room->moveTo(spot);
    else
        m_roomSpot = spot;
}

void DashboardController::hideWindow()
{
    if (!m_window)
        return;
    m_window->hide();
    m_room->stop();
    m_releaseTimer->start(releaseDelay, [this] { releaseWindow(); });
}

} // namespace zaz
