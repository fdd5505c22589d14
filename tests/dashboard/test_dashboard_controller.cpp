/*
 * Drives the whole dashboard through its controller and checks the results in widgets, settings,
 * the memo store and the recorded callbacks. The areas covered are window layout, tab choice and
 * its memory, keyboard focus and tab order, memo saving and sharing, the to-do tab against a fake
 * reminders store, and the focus countdown with its events and end sound. Some tests also let go
 * of the window after its release delay and build it again. The Dashboard fixture wires the
 * controller to a temporary memo store, in-memory settings, a manual clock and a fake sound. It
 * also keeps counters for beeps, opened folders, memory returns and companion events, which each
 * test reads after acting on the widgets.
 */
#include "base/accent.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/focus/focus_panel.h"
#include "dashboard/focus/focus_settings.h"
#include "dashboard/memo/memo_panel.h"
#include "dashboard/room/room_view.h"
#include "dashboard/segmented_control.h"
#include "dashboard/todo/todo_list.h"
#include "dashboard/todo/todo_tab.h"
#include "dashboard/window_memory.h"
#include "memo/memo_store_fixture.h"
#include "reminders/fake/fake_reminders_store.h"
#include "tests/support/fake_event_sound.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "widgets/speech_bubble.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace zaz;

// Declared so that RemindersAccess can be a column type in the data-driven tests.
Q_DECLARE_METATYPE(zaz::RemindersAccess)

namespace {

// noon sends the mascot to idle when the window is presented. lateNight sends it to bed unless a
// countdown is running (theMascotOnPresenting).
const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
const QDateTime lateNight(QDate(2026, 3, 5), QTime(23, 30));

// One dashboard over personal data in a temporary folder and settings in memory, on a
// clock moved by hand.
struct Dashboard {
    // A stored tab is written before the controller is made, because the controller reads it when
    // it is constructed. theLastTabIsRemembered checks the tab right after construction. scale
    // shortens the countdown: at 0.01 the default 25 minutes last 15 s, as theEndSound shows.
    explicit Dashboard(QDateTime at = noon, const QVariant &storedTab = {}, double scale = 1.0,
        RemindersAccess access = RemindersAccess::NotDetermined)
        : time(std::move(at))
    {
        if (storedTab.isValid())
            settings.setValue("dashboardTab", storedTab);
        // The access state is set before the controller exists, so the to-do tab sees it the first
        // time it is built.
        reminders.accessState = access;
        // The Environment is the memo model, settings, clock, to-do list, scale, beep callback, an
        // empty slot, the fake sound and the release callback. The release callback counts every
        // return of memory, but calls returnWindowMemory only when returnsMemory is set.
        controller = std::make_unique<DashboardController>(DashboardController::Environment{*data.model, settings, time,
            todoList, scale, [this] { ++beeps; }, {}, &sound,
            [this] {
                ++memoryReturns;
                if (returnsMemory)
                    returnWindowMemory();
            }});
        // Companion events are recorded in order, so a test can compare the whole sequence of a
        // countdown.
        controller->setOnFocusEvent([this](const CompanionEvent &event) { events << event.kind(); });
    }
    QWidget *window() const { return controller->window(); }
    RoomView *room() const { return controller->room(); }
    QPlainTextEdit *editor() const { return controller->memo()->editor(); }
    // The wait for activation lets focus checks read QApplication::focusWidget right after
    // presenting.
    void presentActive(const std::optional<QString> &section = std::nullopt)
    {
        controller->present(section);
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    MemoStore data;
    ManualTime time;
    MemorySettings settings;
    FakeRemindersStore reminders;
    QStringList opened;
    int beeps = 0;
    int memoryReturns = 0;
    // Members are initialised in the order they are declared, so the reminders, settings, memo
    // model and clock this list refers to already exist. Its refusals count into the same beeps as
    // the controller's, and its folder opener records the folder and reports success.
    TodoList todoList{{reminders, settings, *data.model, time, [this] { ++beeps; },
        [this](const QString &folder) {
            opened << folder;
            return true;
        }}};
    // Whether a window let go hands its memory back for real.
    bool returnsMemory = false;
    FakeEventSound sound;
    QList<CompanionEvent::Kind> events;
    // Declared last, so the controller is destroyed first, before the members its environment
    // refers to.
    std::unique_ptr<DashboardController> controller;
};

// Whether a font file is mapped in this process (where the system tells).
bool fontFileMapped()
{
    // Where /proc/self/maps cannot be opened the answer is false, and the caller skips its font
    // checks through filesVisible.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The multiline option makes $ match at the end of each mapping line. Being static, the
    // expression is built only once.
    static const QRegularExpression fontFile(QStringLiteral("\\.(ttf|ttc|otf|pfb)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return QString::fromUtf8(maps.readAll()).contains(fontFile);
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface gives an empty name, which would fail the
    // comparisons below.
    return element ? element->text(QAccessible::Name) : QString();
}

} // namespace

class TestDashboardController : public QObject {
    Q_OBJECT
private slots:
    void theWindow()
    {
        Dashboard dashboard;
        QVERIFY(!dashboard.window()->isVisible());
        dashboard.presentActive();
        QCOMPARE(dashboard.window()->windowTitle(), QString("zaz"));
        // Taller only where the to-do tab's rows and its list of at least 105 need it.
        QCOMPARE(dashboard.window()->size(), QSize(468, 607).expandedTo(dashboard.window()->minimumSize()));
        QVERIFY(dashboard.controller->todoTab()->todoTable()->height() >= 105);
        QCOMPARE(dashboard.window()->minimumSize().width(), 440);
        QVERIFY(dashboard.window()->minimumSize().height() >= 567);
        // The band for the menu above, then the room across the window less its margins.
        QCOMPARE(dashboard.room()->geometry(), QRect(14, 34, 440, 322));
        QToolButton *shortcuts = dashboard.controller->shortcutsButton();
        // The shortcuts button ends 8 points in from the right edge of the 440-point content
        // width, and sits 8 points down in the band above the room.
        QCOMPARE(shortcuts->geometry().right() + 1, 440 - 8);
        QCOMPARE(shortcuts->geometry().top(), 8);
        // The tab selector starts 9 points below the room's bottom edge: 34 + 322 + 9 = 365.
        QCOMPARE(dashboard.controller->tabSelector()->geometry().top(), 34 + 322 + 9);
        QCOMPARE(dashboard.controller->tabSelector()->width(), 440);
    }

    // Every tab's controls get the room they ask for, one below the other, at the usual
    // and the smallest size.
    void everyTabFits_data()
    {
        QTest::addColumn<bool>("smallest");
        QTest::newRow("usual") << false;
        QTest::newRow("smallest") << true;
    }
    void everyTabFits()
    {
        QFETCH(bool, smallest);
        Dashboard dashboard;
        dashboard.presentActive();
        // The smallest case resizes to the window's minimum size. The usual case resizes to the
        // default size, grown to the minimum where that is larger.
        const QSize size = smallest ? dashboard.window()->minimumSize()
                                    : QSize(468, 607).expandedTo(dashboard.window()->minimumSize());
        dashboard.window()->resize(size);
        QCOMPARE(dashboard.window()->size(), size);
        const QWidget *selector = dashboard.controller->tabSelector();
        QVERIFY(dashboard.room()->geometry().bottom() < selector->geometry().top());
        QVERIFY(selector->geometry().bottom() < dashboard.controller->memo()->mapTo(dashboard.window(), QPoint()).y());
        for (int tab = 0; tab < 3; ++tab) {
            dashboard.controller->present(DashboardController::sections()[tab]);
            // Processing events lets the layout settle after the tab switch, before any size is
            // measured.
            QApplication::processEvents();
            for (QWidget *control : dashboard.window()->findChildren<QWidget *>()) {
                // Hidden controls and separate top-level widgets such as menus are skipped, since
                // they take no room in the window.
                if (!control->isVisible() || control->isWindow())
                    continue;
                const QSize needed = control->minimumSizeHint();
                QVERIFY2(control->height() >= needed.height() && control->width() >= needed.width(),
                    qPrintable(QStringLiteral("%1 on tab %2: %3×%4, needs %5×%6")
                                   .arg(control->metaObject()->className())
                                   .arg(tab)
                                   .arg(control->width())
                                   .arg(control->height())
                                   .arg(needed.width())
                                   .arg(needed.height())));
                const QRect inWindow(control->mapTo(dashboard.window(), QPoint()), control->size());
                QVERIFY2(dashboard.window()->rect().contains(inWindow), control->metaObject()->className());
            }
        }
    }

    void theLastTabIsRemembered_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tab");
        QTest::newRow("nothing stored") << QVariant() << 0;
        QTest::newRow("focus") << QVariant("集中") << 2;
        QTest::newRow("to-do") << QVariant("ToDo") << 1;
        QTest::newRow("memo") << QVariant("メモ") << 0;
        QTest::newRow("no such tab") << QVariant("todo") << 0;
        QTest::newRow("not a text") << QVariant(2) << 0;
    }
    void theLastTabIsRemembered()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, tab);
        Dashboard dashboard(noon, stored);
        QCOMPARE(dashboard.controller->currentTab(), tab);
        QCOMPARE(dashboard.controller->tabSelector()->selectedIndex(), tab);
    }

    void choosingATab()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        QTest::mouseClick(dashboard.controller->tabSelector()->segment(1), Qt::LeftButton);
        QCOMPARE(dashboard.controller->currentTab(), 1);
        // Choosing a tab stores the section's name under dashboardTab and puts that tab's line in
        // the room's bubble.
        QCOMPARE(dashboard.settings.value("dashboardTab").toString(), QString("ToDo"));
        QCOMPARE(dashboard.room()->model().bubbleText(), QString("今日の分だけ、軽く整えよう。"));

        QTest::mouseClick(dashboard.controller->tabSelector()->segment(2), Qt::LeftButton);
        QCOMPARE(dashboard.settings.value("dashboardTab").toString(), QString("集中"));
        QCOMPARE(dashboard.room()->model().bubbleText(), QString("少しだけ、一緒に集中しよう。"));

        QTest::mouseClick(dashboard.controller->tabSelector()->segment(0), Qt::LeftButton);
        QCOMPARE(dashboard.room()->model().bubbleText(), QString("思いついたこと、ここに置こう。"));

        // The tab already shown: nothing changes, nothing is said.
        dashboard.room()->say({});
        QTest::mouseClick(dashboard.controller->tabSelector()->segment(0), Qt::LeftButton);
        QCOMPARE(dashboard.room()->model().bubbleText(), QString());

        // A second Dashboard has its own in-memory settings, so no stored tab carries over and it
        // opens at tab 0.
        Dashboard again;
        QCOMPARE(again.controller->currentTab(), 0);
    }

    void presentingASection_data()
    {
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<int>("tab");
        QTest::newRow("to-do") << std::optional<QString>("ToDo") << 1;
        QTest::newRow("focus") << std::optional<QString>("集中") << 2;
        // The fixture starts on the focus tab. With no section or an unknown one, presenting keeps
        // tab 2.
        QTest::newRow("none: the current tab") << std::optional<QString>() << 2;
        QTest::newRow("unknown: the current tab") << std::optional<QString>("kitchen") << 2;
    }
    void presentingASection()
    {
        QFETCH(std::optional<QString>, section);
        QFETCH(int, tab);
        Dashboard dashboard(noon, "集中");
        dashboard.presentActive(section);
        QCOMPARE(dashboard.controller->currentTab(), tab);
        QCOMPARE(dashboard.controller->tabSelector()->selectedIndex(), tab);
        QVERIFY(dashboard.window()->isActiveWindow());
        // Presenting resumes the room model's timing. Closing stops it again, as
        // presentingAgainKeepsThePlace checks.
        QVERIFY(dashboard.room()->model().running());
    }

    // Every push button of the window is its text plus the same padding, and as tall as
    // the others, whatever the length of its text.
    void buttonsShareOnePadding()
    {
        Dashboard dashboard;
        const QList<QPushButton *> buttons = dashboard.window()->findChildren<QPushButton *>();
        QVERIFY(buttons.size() >= 6);
        const QPushButton *first = buttons.first();
        // The padding is measured on the first button as its size-hint width minus its text's
        // advance. Every other button must give the same difference and the same height.
        const int padding = first->sizeHint().width() - first->fontMetrics().horizontalAdvance(first->text());
        QVERIFY(padding > 0);
        for (const QPushButton *button : buttons) {
            QCOMPARE(button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text()), padding);
            QCOMPARE(button->sizeHint().height(), first->sizeHint().height());
        }
    }

    // The keyboard starts at the tab's own control, and later stays where the user left it.
    void theFirstFocus_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<RemindersAccess>("access");
        QTest::addColumn<QString>("control");
        const auto notYet = RemindersAccess::NotDetermined;
        QTest::newRow("memo") << "メモ" << notYet << "QPlainTextEdit";
        QTest::newRow("focus") << "集中" << notYet << "QPushButton";
        QTest::newRow("to-do, connected: the entry") << "ToDo" << RemindersAccess::Granted << "QLineEdit";
        QTest::newRow("to-do, not connected: the connect button") << "ToDo" << notYet << "QPushButton";
    }
    void theFirstFocus()
    {
        QFETCH(QString, tab);
        QFETCH(RemindersAccess, access);
        QFETCH(QString, control);
        // The starting focus depends on the tab and, for to-do, on access: the entry when
        // connected and the connect button otherwise.
        Dashboard dashboard(noon, tab, 1.0, access);
        dashboard.presentActive();
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(QApplication::focusWidget()->inherits(qPrintable(control)),
            QApplication::focusWidget()->metaObject()->className());
        // Focus is moved to the shortcuts button before closing, so reopening without a section
        // must bring the keyboard back there.
        dashboard.controller->shortcutsButton()->setFocus();
        dashboard.window()->close();
        dashboard.presentActive();
        QCOMPARE(QApplication::focusWidget(), dashboard.controller->shortcutsButton());
        dashboard.window()->close();
        // Opened on a named tab, as the menu entries do, the keyboard is at its control.
        dashboard.presentActive(tab);
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(QApplication::focusWidget()->inherits(qPrintable(control)),
            QApplication::focusWidget()->metaObject()->className());
    }

    // Escape closes the window as Ctrl+W does, from whichever control has the keyboard.
    void escapeClosesTheWindow()
    {
        // Each section is opened in a fresh dashboard with access granted, so Escape is pressed
        // from the first control of every tab.
        for (const QString &tab : DashboardController::sections()) {
            Dashboard dashboard(noon, tab, 1.0, RemindersAccess::Granted);
            dashboard.presentActive(tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Escape);
            QVERIFY2(!dashboard.window()->isVisible(), qPrintable(tab));
        }
    }

    // 集中 from the menu: Return starts the countdown.
    void returnStartsTheCountdownOpenedFromTheMenu()
    {
        Dashboard dashboard(noon, "メモ");
        dashboard.presentActive();
        dashboard.controller->shortcutsButton()->setFocus();
        // Naming the focus section moves the keyboard from the shortcuts button to the countdown's
        // button, so Return starts the countdown.
        dashboard.presentActive("集中");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dashboard.controller->focus().state(), FocusCountdown::State::running);
    }

    // The to-do tab reads the store's access again each time it is chosen (access may
    // have been given meanwhile), lists the open reminders by due date, and speaks
    // through the dashboard's room while it connects.
    void theTodoTabFollowsTheStore()
    {
        Dashboard dashboard;
        // Each reminder is created in the fake store's default list and given the due time passed
        // in, or none.
        const auto add = [&](const QString &title, std::optional<QDateTime> due) {
            Reminder reminder = RemindersStore::createReminder(*dashboard.reminders.defaultList, title);
            reminder.due = due;
            dashboard.reminders.items.append(reminder);
        };
        add("undated", std::nullopt);
        add("tomorrow", noon.addDays(1));
        add("today", noon.addSecs(3600));
        dashboard.presentActive();
        TodoTab *tab = dashboard.controller->todoTab();
        // While the to-do tab is hidden, its list stays empty: the store has not been read yet.
        QVERIFY(!tab->isVisible());
        QCOMPARE(tab->todoTable()->count(), 0);

        // Access is granted only after construction. The click must therefore read the access
        // again, and the list fills in due order, with the undated item last.
        dashboard.reminders.accessState = RemindersAccess::Granted;
        QTest::mouseClick(dashboard.controller->tabSelector()->segment(1), Qt::LeftButton);
        QVERIFY(tab->isVisible());
        QVERIFY(tab->todoField()->isEnabled());
        QVERIFY(!tab->reminderConnect()->isVisible());
        QTRY_COMPARE(tab->todoTable()->count(), 3);
        QCOMPARE(tab->todoTable()->item(0)->text(), QString("○  today"));
        QCOMPARE(tab->todoTable()->item(2)->text(), QString("○  undated"));

        // Going to the memo tab and back to to-do reads the access again, and the connect button
        // shows once access is no longer granted.
        dashboard.reminders.accessState = RemindersAccess::NotDetermined;
        dashboard.controller->present("メモ");
        dashboard.controller->present("ToDo");
        QVERIFY(tab->reminderConnect()->isVisible());
        // Holding the store's answers keeps the connection pending, so the interim bubble text can
        // be read. After the release, QTRY waits for the connected text.
        dashboard.reminders.holdAnswers = true;
        tab->reminderConnect()->click();
        QCOMPARE(dashboard.room()->model().bubbleText(), QString("リマインダーの許可を確認中…"));
        dashboard.reminders.releaseAnswers();
        QTRY_COMPARE(dashboard.room()->model().bubbleText(), QString("リマインダーとつながったよ。"));
        QVERIFY(tab->todoField()->isEnabled());
    }

    // Every opening of the dashboard on the to-do tab reads the list again.
    void reopeningOnTheTodoTabReloads()
    {
        Dashboard dashboard(noon, "ToDo", 1.0, RemindersAccess::Granted);
        dashboard.reminders.items.append(RemindersStore::createReminder(*dashboard.reminders.defaultList, "A"));
        dashboard.presentActive();
        TodoTab *tab = dashboard.controller->todoTab();
        QTRY_COMPARE(tab->todoTable()->count(), 1);
        dashboard.window()->close();
        // B is added while the window is closed, so only a reload on reopening can show two rows.
        dashboard.reminders.items.append(RemindersStore::createReminder(*dashboard.reminders.defaultList, "B"));
        dashboard.presentActive();
        QTRY_COMPARE(tab->todoTable()->count(), 2);
    }

    // In the dashboard's tab, refused actions beep and the list's folder opens with the list's opener.
    void theTodoTabBeepsAndOpensThroughTheDashboard()
    {
        Dashboard dashboard(noon, "ToDo", 1.0, RemindersAccess::Granted);
        dashboard.reminders.defaultList->folder = "/home/me/.calendars/inbox";
        dashboard.presentActive();
        TodoTab *tab = dashboard.controller->todoTab();
        // Return in the empty entry is refused with one beep. The open button then hands the
        // list's folder to the opener without another beep.
        QTest::keyClick(tab->todoField(), Qt::Key_Return);
        QTRY_COMPARE(dashboard.beeps, 1);
        tab->openButton()->click();
        QTRY_COMPARE(dashboard.opened, QStringList{"/home/me/.calendars/inbox"});
        QCOMPARE(dashboard.beeps, 1);
    }

    // Closed and presented again: the same window where the user left it.
    void presentingAgainKeepsThePlace()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        // The window is moved, so the kept position differs from where it was first placed.
        dashboard.window()->move(dashboard.window()->pos() + QPoint(40, 30));
        const QPoint place = dashboard.window()->pos();
        dashboard.window()->close();
        QVERIFY(!dashboard.window()->isVisible());
        QVERIFY(!dashboard.room()->model().running());
        dashboard.presentActive("ToDo");
        QCOMPARE(dashboard.window()->pos(), place);
    }

    // A closed window is let go a little later; the next one shows what the user left:
    // the tab, the memo, the countdown going on, the mascot at the desk, the place.
    void aClosedWindowIsLetGoAndBuiltAgain()
    {
        Dashboard dashboard;
        dashboard.presentActive("集中");
        dashboard.window()->move(dashboard.window()->pos() + QPoint(40, 30));
        const QPoint place = dashboard.window()->pos();
        dashboard.editor()->setPlainText("kept");
        // toggleFocus starts the countdown, and 1200 ms later the window hides. The release delay
        // counts from that hiding: 1 ms before its end the window still exists, and at its end the
        // window is gone and memory is returned once.
        dashboard.controller->toggleFocus();
        // The countdown sends the window away.
        dashboard.time.advance(1200ms);
        QVERIFY(!dashboard.window()->isVisible());
        dashboard.time.advance(DashboardController::releaseDelay - 1ms);
        QVERIFY(dashboard.window());
        QCOMPARE(dashboard.memoryReturns, 0);
        dashboard.time.advance(1ms);
        QVERIFY(!dashboard.window());
        QCOMPARE(dashboard.memoryReturns, 1);
        QVERIFY(!dashboard.controller->memo());
        // The memo was written to the store before the window was let go, and the current tab is
        // still known without a window.
        QCOMPARE(dashboard.data.model->stored().notes.first().text, QString("kept"));
        QCOMPARE(dashboard.controller->currentTab(), 2);

        // The rebuilt window shows 23:59: the countdown kept running while no window existed, and
        // about 61 s have passed since it started.
        dashboard.time.advance(50s);
        dashboard.presentActive();
        QCOMPARE(dashboard.controller->currentTab(), 2);
        QCOMPARE(dashboard.editor()->toPlainText(), QString("kept"));
        QCOMPARE(dashboard.controller->focusPanel()->display()->text(), QString("23:59"));
        QCOMPARE(dashboard.controller->focusPanel()->toggleButton()->text(), QString("一時停止"));
        QCOMPARE(dashboard.room()->spot(), QString("desk"));
        QCOMPARE(dashboard.window()->pos(), place);

        // A second close and the full delay let the rebuilt window go as well.
        dashboard.window()->close();
        dashboard.time.advance(DashboardController::releaseDelay);
        QVERIFY(!dashboard.window());
    }

    // Let go for real, the window takes the fonts it loaded with it; text drawn after that
    // (the companion's bubble, which outlives the window, and the window built again) looks
    // the same as before.
    void textLooksTheSameAfterTheFontsAreLetGo()
    {
        Dashboard dashboard;
        // Here memory is really returned, so fonts loaded for the window can be released with it.
        dashboard.returnsMemory = true;
        // This bubble is made outside the dashboard and outlives its window. Its picture before
        // the release is the one compared after the release.
        SpeechBubble bubble;
        bubble.setText("ここで見守ってるね。");
        bubble.resize(bubble.fittedSize());
        const QImage bubbleBefore = bubble.grab().toImage();
        dashboard.presentActive("ToDo");
        const QImage tabsBefore = dashboard.controller->tabSelector()->grab().toImage();
        // The font-mapping checks run only where the process can read its own mappings.
        const bool filesVisible = QFile::exists("/proc/self/maps");
        if (filesVisible)
            QVERIFY(fontFileMapped());

        dashboard.window()->close();
        dashboard.time.advance(DashboardController::releaseDelay);
        QVERIFY(!dashboard.window());
        if (filesVisible)
            QVERIFY(!fontFileMapped());

        dashboard.presentActive();
        QCOMPARE(dashboard.controller->tabSelector()->grab().toImage(), tabsBefore);
        QCOMPARE(bubble.grab().toImage(), bubbleBefore);
        QCOMPARE(dashboard.controller->currentTab(), 1);
    }

    void greetingsInTurn()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        QStringList said;
        for (int click = 0; click < 4; ++click) {
            // Each click on the room says the next of three greetings, and the fourth click comes
            // back to the first.
            QTest::mouseClick(dashboard.room(), Qt::LeftButton, {}, QPoint(100, 200));
            said << dashboard.room()->model().bubbleText();
        }
        QCOMPARE(
            said, (QStringList{"ここにいるよ。", "ひとつずつで大丈夫。", "今日もおつかれさま。", "ここにいるよ。"}));
    }

    void theMascotOnPresenting_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("counting");
        QTest::addColumn<QString>("spot");
        QTest::newRow("day") << noon << false << "idle";
        QTest::newRow("night: to bed") << lateNight << false << "bed";
        QTest::newRow("night, counting down: stays at the desk") << lateNight << true << "desk";
    }
    void theMascotOnPresenting()
    {
        QFETCH(QDateTime, at);
        QFETCH(bool, counting);
        QFETCH(QString, spot);
        Dashboard dashboard(at);
        // The countdown runs for 5 s before the window is first presented, so presenting at late
        // night keeps the mascot at the desk instead of sending it to bed.
        if (counting) {
            dashboard.controller->toggleFocus();
            dashboard.time.advance(5s);
        }
        dashboard.presentActive();
        QCOMPARE(dashboard.room()->spot(), spot);
    }

    void closingSavesTheMemoAtOnce()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        dashboard.editor()->setFocus();
        QTest::keyClicks(dashboard.editor(), "groceries");
        // Typing alone writes nothing yet. Closing then writes the note at once.
        QVERIFY(dashboard.data.model->stored().notes.isEmpty());
        dashboard.window()->close();
        QCOMPARE(dashboard.data.model->stored().notes.size(), 1);
        QCOMPARE(dashboard.data.model->stored().notes.first().text, QString("groceries"));
        QVERIFY(!dashboard.window()->isVisible());
        // Nothing left to save later.
        const QByteArray saved = dashboard.data.fileBytes();
        dashboard.time.advance(1s);
        QCOMPARE(dashboard.data.fileBytes(), saved);

        dashboard.presentActive();
        QCOMPARE(dashboard.editor()->toPlainText(), QString("groceries"));
    }

    // Quitting right after typing keeps the last words; without typing nothing is written.
    void quittingSavesWhatIsPending()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        // aboutToQuit is emitted through the meta-object. With nothing typed no file is written,
        // and after typing the pending text is written.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        QVERIFY(dashboard.data.fileBytes().isEmpty());
        dashboard.editor()->setFocus();
        QTest::keyClicks(dashboard.editor(), "last words");
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        QCOMPARE(dashboard.data.model->stored().notes.first().text, QString("last words"));
        QVERIFY(!dashboard.data.fileBytes().isEmpty());
    }

    // Opening and closing the window rewrites no stored memo, whatever characters it
    // holds; an edit keeps the characters the editor can hold as they are.
    void theMemoIsSavedAsTyped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterTyping");
        QTest::newRow("no-break space") << QString("a\u00a0b") << QString("a\u00a0b!");
        QTest::newRow("line separator") << QString("a\u2028b") << QString("a\u2028b!");
        // After an edit, CRLF and a bare CR both become \n. Other characters, tabs and trailing
        // blanks stay as stored.
        QTest::newRow("CRLF") << QString("a\r\nb") << QString("a\nb!");
        QTest::newRow("bare CR") << QString("a\rb") << QString("a\nb!");
        QTest::newRow("tab and trailing blanks") << QString("\ta  \n") << QString("\ta  \n!");
    }
    void theMemoIsSavedAsTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, afterTyping);
        Dashboard dashboard;
        StoredData data;
        data.notes = {Note(stored)};
        dashboard.data.model->setStored(data);
        // The controller shows the memo stored when it is made.
        dashboard.controller = std::make_unique<DashboardController>(DashboardController::Environment{
            *dashboard.data.model, dashboard.settings, dashboard.time, dashboard.todoList});
        const QByteArray saved = dashboard.data.fileBytes();
        dashboard.presentActive();
        dashboard.window()->close();
        QCOMPARE(dashboard.data.model->stored().notes.first().text, stored);
        // Opening and closing without an edit leaves the stored bytes identical.
        QCOMPARE(dashboard.data.fileBytes(), saved);

        dashboard.presentActive();
        dashboard.editor()->setFocus();
        dashboard.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(dashboard.editor(), "!");
        dashboard.window()->close();
        QCOMPARE(dashboard.data.model->stored().notes.first().text, afterTyping);
    }

    void theMemoOpensWithTheFirstNote()
    {
        MemoStore data;
        StoredData stored;
        stored.notes = {Note("first"), Note("second")};
        data.model->setStored(stored);
        MemorySettings settings;
        ManualTime time(noon);
        FakeRemindersStore reminders;
        TodoList todoList({reminders, settings, *data.model, time, [] {}});
        DashboardController controller({*data.model, settings, time, todoList});
        // With two stored notes, the editor opens on the first.
        QCOMPARE(controller.memo()->editor()->toPlainText(), QString("first"));
    }

    // Sharing saves first; a blank memo beeps and offers nothing.
    void sharing_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("handedOn");
        QTest::newRow("trimmed") << "  hello \n"
                                 << "hello";
        QTest::newRow("blank") << " \n\t\n "
                               << "";
    }
    void sharing()
    {
        QFETCH(QString, memo);
        QFETCH(QString, handedOn);
        Dashboard dashboard;
        dashboard.presentActive();
        dashboard.editor()->setPlainText(memo);
        QTest::mouseClick(dashboard.controller->memo()->shareButton(), Qt::LeftButton);
        // Sharing saves the memo as typed, untrimmed. Only the copied text is trimmed.
        QCOMPARE(dashboard.data.model->stored().notes.first().text, memo);
        MemoShareMenu *menu = dashboard.controller->shareMenu();
        // A blank memo opens no menu and beeps once. Any other memo opens the menu without a beep.
        QCOMPARE(menu->isVisible(), !handedOn.isEmpty());
        QCOMPARE(dashboard.beeps, handedOn.isEmpty() ? 1 : 0);
        if (handedOn.isEmpty())
            return;
        menu->copyEntry()->trigger();
        menu->close();
        QCOMPARE(QApplication::clipboard()->text(), handedOn);
        // After copying, the share button's tooltip is back to the menu's offer text.
        QCOMPARE(dashboard.controller->memo()->shareButton()->toolTip(), MemoShareMenu::offerText());
    }

    void iconButtonsHaveNames()
    {
        Dashboard dashboard;
        QCOMPARE(accessibleName(dashboard.controller->shortcutsButton()), QString("ショートカット"));
        QCOMPARE(accessibleName(dashboard.controller->menuButton()), QString("メニュー"));
        QCOMPARE(accessibleName(dashboard.controller->memo()->shareButton()), QString("共有"));
        QAccessibleInterface *segment =
            QAccessible::queryAccessibleInterface(dashboard.controller->tabSelector()->segment(2));
        QCOMPARE(segment->text(QAccessible::Name), QString("集中"));
        // Each tab segment is exposed as checkable, so assistive tools can report which one is
        // selected.
        QVERIFY(segment->state().checkable);
    }

    // Tab reaches every control of the window and of the tab shown, in reading order. A
    // row of segments is one stop, at its selected segment; the arrow keys choose within.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<RemindersAccess>("access");
        QTest::addColumn<QStringList>("order");
        const auto notYet = RemindersAccess::NotDetermined;
        QTest::newRow("memo") << 0 << notYet << QStringList{"メニュー", "ショートカット", "メモ", "editor", "共有"};
        QTest::newRow("focus") << 2 << notYet
                               << QStringList{"メニュー", "ショートカット", "集中", "25分", "開始", "リセット"};
        QTest::newRow("to-do, connected") << 1 << RemindersAccess::Granted
                                          << QStringList{"メニュー", "ショートカット", "ToDo", "新しいリマインダー",
                                                 "期限", "追加", "リマインダー", "完了", "リマインダーを開く"};
        QTest::newRow("to-do, not connected") << 1 << notYet
                                              << QStringList{"メニュー", "ショートカット", "ToDo", "リマインダーと連携",
                                                     "リマインダー", "リマインダーを開く"};
    }
    void tabReachesEveryControl()
    {
        QFETCH(int, tab);
        QFETCH(RemindersAccess, access);
        QFETCH(QStringList, order);
        Dashboard dashboard(noon, {}, 1.0, access);
        dashboard.presentActive(DashboardController::sections()[tab]);
        dashboard.controller->menuButton()->setFocus();
        QStringList reached;
        // One press more than there are stops brings the focus back to the first stop, which shows
        // that the order closes into a cycle.
        for (int press = 0; press <= order.size(); ++press) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // The editor is identified by pointer, and every other stop by its accessible name.
            reached << (focus == dashboard.editor() ? QString("editor") : accessibleName(focus));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(reached, order + QStringList{order.first()});
    }

    void arrowKeysChooseASegment()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        QAbstractButton *memo = dashboard.controller->tabSelector()->segment(0);
        memo->setFocus();
        // The right arrow moves focus to the next segment and also selects it. The selection is
        // saved as with a click, as the stored name below shows.
        QTest::keyClick(memo, Qt::Key_Right);
        QCOMPARE(dashboard.controller->currentTab(), 1);
        QCOMPARE(QApplication::focusWidget(), dashboard.controller->tabSelector()->segment(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(dashboard.controller->currentTab(), 2);
        QCOMPARE(dashboard.settings.value("dashboardTab").toString(), QString("集中"));
    }

    void returnActsLikeAClick()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        QAbstractButton *focusSegment = dashboard.controller->tabSelector()->segment(2);
        focusSegment->setFocus();
        QTest::keyClick(focusSegment, Qt::Key_Return);
        QCOMPARE(dashboard.controller->currentTab(), 2);
        QPushButton *toggle = dashboard.controller->focusPanel()->toggleButton();
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(dashboard.controller->focus().state(), FocusCountdown::State::running);
    }

    // Escape closes the window; what was typed is saved with it and there again next time.
    void escapeKeepsTypedText()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        dashboard.editor()->setFocus();
        QTest::keyClicks(dashboard.editor(), "draft");
        QTest::keyClick(dashboard.editor(), Qt::Key_Escape);
        QVERIFY(!dashboard.window()->isVisible());
        dashboard.presentActive();
        QCOMPARE(dashboard.editor()->toPlainText(), QString("draft"));
    }

    // The menu button carries the main menu; its edit entries act on the focused field.
    void theMenuButton()
    {
        Dashboard dashboard;
        dashboard.presentActive();
        QStringList titles;
        QAction *selectAll = nullptr;
        QAction *close = nullptr;
        for (QAction *top : dashboard.controller->menuButton()->menu()->actions()) {
            titles << top->text();
            for (QAction *entry : top->menu()->actions()) {
                if (entry->text() == u"すべてを選択")
                    selectAll = entry;
                if (entry->text() == u"閉じる")
                    close = entry;
            }
        }
        QCOMPARE(titles, (QStringList{"zaz Assistant", "編集", "ウインドウ"}));
        dashboard.editor()->setPlainText("memo text");
        dashboard.editor()->setFocus();
        selectAll->trigger();
        QCOMPARE(dashboard.editor()->textCursor().selectedText(), QString("memo text"));
        close->trigger();
        QVERIFY(!dashboard.window()->isVisible());
        QCOMPARE(dashboard.data.model->stored().notes.first().text, QString("memo text"));
    }

    // The way the program starts a countdown by itself: shown on the focus tab, reset,
    // started; the window steps aside 1.2 s later, the countdown goes on.
    void aCountdownStartedFromOutside()
    {
        // A scale of 0.01 shortens the 25-minute countdown to 15 s.
        Dashboard dashboard(noon, {}, 0.01);
        dashboard.presentActive("集中");
        dashboard.controller->resetFocus();
        dashboard.controller->toggleFocus();
        QCOMPARE(dashboard.controller->focusPanel()->toggleButton()->text(), QString("一時停止"));
        QCOMPARE(dashboard.room()->spot(), QString("desk"));
        dashboard.time.advance(1199ms);
        QVERIFY(dashboard.window()->isVisible());
        dashboard.time.advance(1ms);
        QVERIFY(!dashboard.window()->isVisible());
        QVERIFY(!dashboard.room()->model().running());

        // 14 s after the window hid, 15.2 s have passed since the start, so the countdown has
        // finished. It sent started, two milestones and finished, and requested the end sound
        // once. No beep came, since the fake sound reports that it played.
        dashboard.time.advance(14s);
        using K = CompanionEvent::Kind;
        QCOMPARE(dashboard.events, (QList<K>{K::focusStarted, K::focusMilestone, K::focusMilestone, K::focusFinished}));
        QCOMPARE(dashboard.sound.requested, QStringList{"complete"});
        QCOMPARE(dashboard.beeps, 0);
        // The window was let go meanwhile; opened again, it shows the end.
        QVERIFY(!dashboard.window());
        dashboard.presentActive();
        QLabel *display = dashboard.controller->focusPanel()->display();
        QCOMPARE(display->text(), QString("完了"));
        // At the end the display shows its text in the accent colour.
        QCOMPARE(display->palette().color(QPalette::WindowText), accent);
        QCOMPARE(dashboard.controller->focusPanel()->toggleButton()->text(), QString("もう一度"));
    }

    // The end of a countdown plays the theme's "complete" where the setting allows; the
    // bell where the theme cannot play it.
    void theEndSound_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("themePlays");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<int>("beeps");
        QTest::newRow("unset: on") << QVariant() << true << QStringList{"complete"} << 0;
        QTest::newRow("on") << QVariant(true) << true << QStringList{"complete"} << 0;
        // When the theme cannot play the sound, the sound is still requested and the bell sounds
        // once as well.
        QTest::newRow("no theme or server: the bell") << QVariant(true) << false << QStringList{"complete"} << 1;
        QTest::newRow("off: silent") << QVariant(false) << true << QStringList{} << 0;
    }
    void theEndSound()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, themePlays);
        QFETCH(QStringList, requested);
        QFETCH(int, beeps);
        Dashboard dashboard(noon, {}, 0.01);
        if (setting.isValid())
            dashboard.settings.setValue(focusEndSoundKey, setting);
        dashboard.sound.plays = themePlays;
        dashboard.controller->toggleFocus();
        dashboard.time.advance(14s);
        // After 14 s of the 15-second countdown nothing has been requested yet. The next second
        // ends it.
        QVERIFY(dashboard.sound.requested.isEmpty());
        dashboard.time.advance(1s);
        QCOMPARE(dashboard.sound.requested, requested);
        QCOMPARE(dashboard.beeps, beeps);
    }

    void presetsChangeTheLength()
    {
        Dashboard dashboard(noon, "集中");
        dashboard.presentActive();
        QLabel *display = dashboard.controller->focusPanel()->display();
        QCOMPARE(display->text(), QString("25:00"));
        QTest::mouseClick(dashboard.controller->focusPanel()->preset()->segment(1), Qt::LeftButton);
        QCOMPARE(display->text(), QString("50:00"));
        QTest::mouseClick(dashboard.controller->focusPanel()->toggleButton(), Qt::LeftButton);
        // 61 s into a 50-minute countdown the display reads 48:59. Reset then returns to the
        // chosen preset and not to the default.
        dashboard.time.advance(61s);
        // The countdown sent the window away; it is shown again.
        dashboard.presentActive();
        display = dashboard.controller->focusPanel()->display();
        QCOMPARE(display->text(), QString("48:59"));
        QTest::mouseClick(dashboard.controller->focusPanel()->resetButton(), Qt::LeftButton);
        QCOMPARE(display->text(), QString("50:00"));
    }
};

QTEST_MAIN(TestDashboardController)
#include "test_dashboard_controller.moc"
