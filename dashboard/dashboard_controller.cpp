#include "dashboard/dashboard_controller.h"
#include "dashboard/focus_settings.h"

#include "base/desktop_texts.h"
#include "dashboard/focus_panel.h"
#include "dashboard/main_menu.h"
#include "dashboard/memo_panel.h"
#include "dashboard/memo_saver.h"
#include "dashboard/room_view.h"
#include "dashboard/segmented_control.h"
#include "dashboard/tab_frame.h"
#include "dashboard/todo_list.h"
#include "dashboard/todo_tab.h"
#include "data/model.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace zaz {

namespace {

const QString tabKey = QStringLiteral("dashboardTab");
const QString waitingForKeychain = QStringLiteral("キーチェーンの応答を待っています");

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
    // Without an editor the memo is what was last saved, or kept when saving failed.
    m_memoSaver = std::make_unique<MemoSaver>(
        m_environment.model, [this] { return m_memo ? m_memo->text() : m_memoSaver->storedText(); },
        m_environment.time);
    // Quitting (from the menu, or a termination signal) within the pause after typing
    // would lose the last words.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_memoSaver->savePending())
            m_memoSaver->save();
    });
    FocusCountdown::View &focusView = *this;
    m_focus = std::make_unique<FocusCountdown>(focusView, m_environment.focusScale, m_environment.time);
    buildWindow();
}

DashboardController::~DashboardController() = default;

void DashboardController::buildWindow()
{
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("zaz"));
    m_window->resize(contentSize);
    m_window->installEventFilter(this);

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

    QPlainTextEdit *editor = m_memo->editor();
    showStoredMemo();
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { m_memoSaver->edited(); });
    m_shareMenu = new MemoShareMenu(m_environment.share, m_memo->shareButton());
    m_memo->shareButton()->setToolTip(MemoShareMenu::offerText());
    connect(m_memo->shareButton(), &QPushButton::clicked, this, &DashboardController::shareNote);

    connect(
        m_focusPanel->preset(), &SegmentedControl::selected, this, [this](int index) { m_focus->changePreset(index); });
    connect(m_focusPanel->toggleButton(), &QPushButton::clicked, this, &DashboardController::toggleFocus);
    connect(m_focusPanel->resetButton(), &QPushButton::clicked, this, &DashboardController::resetFocus);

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

void DashboardController::showStoredMemo()
{
    QPlainTextEdit *editor = m_memo->editor();
    // Until the personal data is loaded there is nothing to show, and what was typed
    // could not be saved without overwriting it: the memo waits, and says for what.
    const bool loaded = m_environment.model.isLoaded();
    editor->setReadOnly(!loaded);
    m_memo->shareButton()->setEnabled(loaded);
    if (!loaded) {
        editor->setPlaceholderText(m_environment.model.waitsForKeychain() ? waitingForKeychain : QString());
        if (!m_waitsForModel)
            connect(&m_environment.model, &Model::loaded, this, [this] {
                if (m_memo)
                    showStoredMemo();
            });
        m_waitsForModel = true;
        return;
    }
    editor->setPlaceholderText(QString());
    const QSignalBlocker quiet(editor);
    editor->setPlainText(m_memoSaver->storedText());
    m_memoSaver->shownInEditor();
}

void DashboardController::showState()
{
    m_focusPanel->preset()->setSelectedIndex(m_focus->presetIndex());
    if (m_focus->state() == FocusCountdown::State::finished)
        m_focusPanel->showFinished();
    else
        m_focusPanel->showRemaining(m_focus->seconds());
    m_focusPanel->toggleButton()->setText(m_focus->buttonTitle());
    if (m_roomSpot)
        m_room->moveTo(*m_roomSpot);
}

void DashboardController::releaseWindow()
{
    if (!m_window || m_window->isVisible())
        return;
    if (m_memoSaver->savePending())
        m_memoSaver->save();
    m_roomSpot = m_room->spot();
    if (m_place)
        m_place = m_window->pos();
    m_room = nullptr;
    m_menuButton = nullptr;
    m_shortcutsButton = nullptr;
    m_tabSelector = nullptr;
    m_tabs = nullptr;
    m_memo = nullptr;
    m_shareMenu = nullptr;
    m_focusPanel = nullptr;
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
    m_memo = new MemoPanel(m_tabs);
    m_focusPanel = new FocusPanel(m_tabs);
    m_todoTab = new TodoTab(m_environment.todoList, m_tabs);
    m_tabs->addWidget(m_memo);
    m_tabs->addWidget(m_todoTab);
    m_tabs->addWidget(m_focusPanel);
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
    chain << m_memo->editor() << m_memo->shareButton();
    chain << m_todoTab->reminderConnect() << m_todoTab->todoField() << m_todoTab->reminderAdd()
          << m_todoTab->todoTable() << m_todoTab->reminderDone() << m_todoTab->openButton();
    for (int index = 0; index < m_focusPanel->preset()->count(); ++index)
        chain << m_focusPanel->preset()->segment(index);
    chain << m_focusPanel->toggleButton() << m_focusPanel->resetButton();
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
        m_environment.todoList.setShown(true);
    placeOnScreen();
    // Opened for the first time or on a named tab (from a menu), the keyboard goes to the
    // tab's own control (the memo's text, the timer's button, so that Return starts it,
    // the to-do entry or, until the store is connected, its button); otherwise it stays
    // where the user left it.
    if (!m_window->focusWidget() || section) {
        if (m_tabs->currentWidget() == m_memo)
            m_memo->editor()->setFocus();
        else if (m_tabs->currentWidget() == m_focusPanel)
            m_focusPanel->toggleButton()->setFocus();
        else if (m_todoTab->todoField()->isEnabled())
            m_todoTab->todoField()->setFocus();
        else
            m_todoTab->reminderConnect()->setFocus();
    }
    m_window->show();
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    m_room->resume();
    // A running countdown has put the mascot where it belongs.
    if (!m_focus->running())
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

void DashboardController::resetFocus()
{
    m_focus->reset();
}

void DashboardController::toggleFocus()
{
    m_focus->toggle();
}

void DashboardController::setOnFocusEvent(std::function<void(const CompanionEvent &)> callback)
{
    m_focus->setOnFocusEvent(std::move(callback));
}

void DashboardController::setOnFocusRemaining(std::function<void(std::optional<qint64>)> callback)
{
    m_focus->onFocusRemaining = std::move(callback);
}

void DashboardController::shareNote()
{
    m_memoSaver->save();
    const QString text = m_memo->text().trimmed();
    if (text.isEmpty()) {
        m_environment.beep();
        return;
    }
    m_shareMenu->setText(text);
    QPushButton *button = m_memo->shareButton();
    m_shareMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void DashboardController::windowClosing()
{
    m_memoSaver->save();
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

// FocusCountdown::View

void DashboardController::showRemaining(qint64 seconds)
{
    if (m_focusPanel)
        m_focusPanel->showRemaining(seconds);
}

void DashboardController::showFinished()
{
    if (m_focusPanel)
        m_focusPanel->showFinished();
}

void DashboardController::setButtonTitle(const QString &title)
{
    if (m_focusPanel)
        m_focusPanel->toggleButton()->setText(title);
}

void DashboardController::playEndSound()
{
    // Read at each end, so a change in the settings applies to the next one.
    if (!m_environment.settings.readBool(focusEndSoundKey, true))
        return;
    // The theme's sound where there is one; the bell, which many desktops mute, otherwise.
    if (!m_environment.sound || !m_environment.sound->play(QStringLiteral("complete")))
        m_environment.beep();
}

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
