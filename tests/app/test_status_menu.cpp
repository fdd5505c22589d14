/*
 * Tests StatusMenu, the status item's menu, built over a CompanionPresenter whose clock is a
 * ManualTime and whose settings live in an INI file that starts empty in every test. outline
 * flattens the visible entries into text lines, so one comparison checks order, check marks,
 * shortcuts and submenus. entry finds an action by its title anywhere in the menu tree, and tests
 * trigger that action or read its state. Results are checked through the callbacks passed in as
 * actions, through the presenter's model and window, and by reading the settings file back.
 */
#include "app/status_face.h"
#include "app/status_menu.h"
#include "base/accent.h"
#include "companion/companion_presenter.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "tests/support/fake_status_item.h"
#include "tests/support/manual_time.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// One line per entry on show: its title with "*" when checked and its shortcut, "-" for a
// separator, "[" and "]" around a submenu.
QStringList outline(const QMenu *menu)
{
    QStringList lines;
    for (const QAction *entry : menu->actions()) {
        // Hidden entries are skipped. もう一度出てくる exists, because eachEntryDoesItsOwnAction finds and
        // triggers it, yet it is absent from the first test's expected lines, so it is hidden
        // there.
        if (!entry->isVisible())
            continue;
        if (entry->isSeparator()) {
            lines << "-";
            continue;
        }
        // A checked entry gains "*", so a checked 大 reads "大*".
        QString line = entry->text() + (entry->isChecked() ? "*" : "");
        // A shortcut is appended after a space; no expected list contains one, which is how the
        // order test also checks that entries have no shortcuts.
        if (!entry->shortcut().isEmpty())
            line += " " + entry->shortcut().toString();
        lines << line;
        // A submenu's own lines follow its entry, wrapped in "[" and "]", recursively.
        if (entry->menu())
            lines << "[" << outline(entry->menu()) << "]";
    }
    return lines;
}

// Depth-first search by exact text through every submenu, hidden entries included; it returns the
// first match, or nullptr when no title matches.
QAction *entry(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
        if (action->menu())
            if (QAction *inner = entry(action->menu(), title))
                return inner;
    }
    return nullptr;
}

} // namespace

// Registers CompanionEvent with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(CompanionEvent)

class TestStatusMenu : public QObject {
    Q_OBJECT
private:
    // A companion with its clock in the test's hand, and the menu over it.
    struct Fixture {
        // Members are built in declaration order, so time exists before the companion that is
        // given it. 112×161 is the size the 小 entry stands for. An empty Actions suits tests that
        // trigger no entry.
        explicit Fixture(SettingsStore &settings, StatusMenu::Actions actions = {})
            : companion(QSize(112, 161), {time, {}}), menu(std::move(actions), companion, settings)
        {
        }
        ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
        CompanionPresenter companion;
        StatusMenu menu;
    };

    // One folder serves the whole class; init removes the file inside it so every test starts with
    // nothing saved.
    QTemporaryDir m_dir;
    std::unique_ptr<SystemSettingsStore> m_settings;

    QString settingsFile() const { return m_dir.filePath("settings.conf"); }

private slots:
    void init()
    {
        QFile::remove(settingsFile());
        // The store is made after the removal, so it reads nothing left by the previous test.
        m_settings = std::make_unique<SystemSettingsStore>(settingsFile());
    }

    // Each row pairs what is saved with the check marks expected. With nothing saved, the pin is
    // off and 小 is checked; "yes" still counts as pinned; an unknown size name falls back to 小.
    void entriesInOrderWithTheSavedCheckMarks_data()
    {
        QTest::addColumn<QVariant>("pinned");
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QString>("pinnedLine");
        QTest::addColumn<QStringList>("sizeLines");
        QTest::newRow("nothing saved") << QVariant() << QVariant() << "zazをずっと表示"
                                       << QStringList{"小*", "標準", "大"};
        QTest::newRow("pinned, large") << QVariant(true) << QVariant("large") << "zazをずっと表示*"
                                       << QStringList{"小", "標準", "大*"};
        QTest::newRow("standard") << QVariant(false) << QVariant("standard") << "zazをずっと表示"
                                  << QStringList{"小", "標準*", "大"};
        QTest::newRow("unknown size") << QVariant("yes") << QVariant("huge") << "zazをずっと表示*"
                                      << QStringList{"小*", "標準", "大"};
    }
    void entriesInOrderWithTheSavedCheckMarks()
    {
        QFETCH(QVariant, pinned);
        QFETCH(QVariant, size);
        QFETCH(QString, pinnedLine);
        QFETCH(QStringList, sizeLines);
        if (pinned.isValid())
            m_settings->setValue("companionPinned", pinned);
        if (size.isValid())
            m_settings->setValue("characterSize", size);
        Fixture fixture(*m_settings);

        // No shortcut: a panel's menu takes no keys.
        const QStringList expected =
            QStringList({"zazを開く", "メモ", "ToDo", "集中タイマー", "集中を始める", "-", "今のアプリのショートカット",
                "-", "zazを呼ぶ", pinnedLine, "zazの大きさ", "["}) +
            sizeLines +
            QStringList({"]", "右下に戻す", "しばらく隠す", "[", "1時間", "今日はもう出てこない", "]", "-", "設定…",
                "-", "終了"});
        QCOMPARE(outline(fixture.menu.menu()), expected);
        const QMenu *sizes = entry(fixture.menu.menu(), "zazの大きさ")->menu();
        QCOMPARE(sizes->title(), "zazの大きさ");
        // Every size must belong to an exclusive QActionGroup, so that checking one unchecks the
        // others.
        for (const QAction *size : sizes->actions())
            QVERIFY2(size->actionGroup() && size->actionGroup()->isExclusive(), "the sizes are radio items");
    }

    // With the program's palette, the entry under the pointer is drawn in the accent.
    void theHighlightIsTheAccent()
    {
        // The palette is restored before the final QVERIFY, so a failing check still leaves the
        // application palette as it was for later tests.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(withAccentHighlight(before));
        Fixture fixture(*m_settings);
        QMenu *menu = fixture.menu.menu();
        menu->popup(QPoint(20, 20));
        // The menu must be exposed on screen before grab returns its drawn pixels.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction *first = menu->actions().first();
        // Making the first entry active draws it highlighted without moving the pointer.
        menu->setActiveAction(first);
        const QImage shot = menu->grab().toImage();
        const QRect entry = menu->actionGeometry(first);
        int accentPixels = 0;
        // Only pixels exactly equal to the accent count. More than half of the entry's rectangle
        // must be accent, which leaves room for its text and edges.
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = entry.left(); x <= entry.right(); ++x)
                accentPixels += shot.pixel(x, y) == accent.rgb() ? 1 : 0;
        menu->close();
        QApplication::setPalette(before);
        QVERIFY2(accentPixels > entry.width() * entry.height() / 2, qPrintable(QString::number(accentPixels)));
    }

    void eachEntryDoesItsOwnAction()
    {
        QStringList done;
        // record makes a callback that appends its name. Every callback writes into the same list,
        // so done keeps the order in which they ran.
        auto record = [&](const QString &name) { return [&done, name] { done << name; }; };
        StatusMenu::Actions actions;
        actions.openDashboard = record("openDashboard");
        actions.openMemo = record("openMemo");
        actions.openTodo = record("openTodo");
        actions.openFocus = record("openFocus");
        actions.toggleFocus = record("toggleFocus");
        actions.showDirivo = record("showDirivo");
        actions.summon = record("summon");
        actions.openSettings = record("openSettings");
        actions.putAway = [&done](PutAway::Span span) {
            done << (span == PutAway::Span::anHour ? "putAway anHour" : "putAway restOfTheDay");
        };
        actions.comeBack = record("comeBack");
        actions.quit = record("quit");
        Fixture fixture(*m_settings, actions);
        // Each title is triggered once, in this order, so the recorded list matches only if every
        // entry calls exactly its own callback. The hidden もう一度出てくる is triggered too.
        for (const char *title :
            {"zazを開く", "メモ", "ToDo", "集中タイマー", "集中を始める", "今のアプリのショートカット", "zazを呼ぶ",
                "1時間", "今日はもう出てこない", "もう一度出てくる", "設定…", "終了"})
            entry(fixture.menu.menu(), title)->trigger();
        QCOMPARE(done,
            QStringList({"openDashboard", "openMemo", "openTodo", "openFocus", "toggleFocus", "showDirivo", "summon",
                "putAway anHour", "putAway restOfTheDay", "comeBack", "openSettings", "quit"}));
    }

    // The focus entry says what it would do, and the put-away entries what can be done now.
    void entriesFollowTheCountdownAndPuttingAway()
    {
        Fixture fixture(*m_settings);
        StatusMenu &menu = fixture.menu;
        const auto titles = [&] {
            const QStringList lines = outline(menu.menu());
            QStringList shown = lines.mid(4, 1);
            // Only one of the two put-away titles should be visible at a time, so normally exactly
            // one is collected.
            for (const QString &line : lines)
                if (line == "しばらく隠す" || line == "もう一度出てくる")
                    shown << line;
            return shown;
        };
        QCOMPARE(titles(), (QStringList{"集中を始める", "しばらく隠す"}));
        menu.showFocusState(FocusCountdown::State::running);
        menu.showPutAway(true);
        QCOMPARE(titles(), (QStringList{"一時停止", "もう一度出てくる"}));
        menu.showFocusState(FocusCountdown::State::paused);
        // Only the focus title is checked here, because the put-away state has not changed since
        // the previous step.
        QCOMPARE(titles().first(), "再開");
        menu.showFocusState(FocusCountdown::State::finished);
        menu.showPutAway(false);
        QCOMPARE(titles(), (QStringList{"集中を始める", "しばらく隠す"}));
    }

    void backToTheCornerForgetsThePlace()
    {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens << screen->geometry();
        // Saved places are keyed by the screen arrangement, so the key is built from the same
        // screens the companion sees.
        const QString placeKey = "companionPlace/" + CompanionPlaces::arrangementOf(screens);
        m_settings->setValue(placeKey, "100,100");
        Fixture fixture(*m_settings);
        fixture.companion.rememberPlacesIn(*m_settings);
        fixture.companion.setPinned(true);
        // With places read from the settings, pinning shows the window at the saved 100,100.
        QCOMPARE(fixture.companion.window()->pos(), QPoint(100, 100));

        entry(fixture.menu.menu(), "右下に戻す")->trigger();
        const QPoint corner = fixture.companion.model().restingOrigin();
        QCOMPARE(fixture.companion.window()->pos(), corner);
        // If the corner happened to be 100,100, the position check above would prove nothing.
        QVERIFY(corner != QPoint(100, 100));
        // Returning to the corner must also delete the saved place for this arrangement.
        QCOMPARE(CompanionPlaces(*m_settings).recall(CompanionPlaces::arrangementOf(screens)), std::nullopt);
    }

    void keepingOnScreenTwiceShowsThenHides()
    {
        Fixture fixture(*m_settings);
        QAction *pinned = entry(fixture.menu.menu(), "zazをずっと表示");
        QCOMPARE(fixture.menu.pinnedItem(), pinned);

        pinned->trigger();
        QCOMPARE(fixture.companion.model().state(), PresenterModel::State::pinned);
        QVERIFY(fixture.companion.window()->isVisible());
        QVERIFY(pinned->isChecked());
        // Reads the value back through a separate QSettings opened on the same file.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("companionPinned").toBool(), true);

        // The second toggle goes through togglePinned instead of the action. The state is read
        // only after the clock has moved one second, which gives the hiding time to finish.
        fixture.menu.togglePinned();
        fixture.time.advance(1s);
        QCOMPARE(fixture.companion.model().state(), PresenterModel::State::hidden);
        QVERIFY(!pinned->isChecked());
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("companionPinned").toBool(), false);
    }

    void choosingASizeStoresItAndChecksOnlyIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QSize>("characterSize");
        QTest::addColumn<QStringList>("sizeLines");
        QTest::newRow("小") << "小"
                            << "small" << QSize(112, 161) << QStringList{"小*", "標準", "大"};
        QTest::newRow("標準") << "標準"
                              << "standard" << QSize(140, 201) << QStringList{"小", "標準*", "大"};
        QTest::newRow("大") << "大"
                            << "large" << QSize(168, 241) << QStringList{"小", "標準", "大*"};
    }
    void choosingASizeStoresItAndChecksOnlyIt()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        QFETCH(QSize, characterSize);
        QFETCH(QStringList, sizeLines);
        // Starting at standard means the 小 and 大 rows make a real change, and the 標準 row chooses
        // the current size again.
        m_settings->setValue("characterSize", "standard");
        Fixture fixture(*m_settings);
        const QMenu *sizes = entry(fixture.menu.menu(), "zazの大きさ")->menu();

        entry(sizes, title)->trigger();
        // The outline confirms that only the chosen size carries a check mark.
        QCOMPARE(outline(sizes), sizeLines);
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("characterSize").toString(), stored);
        QCOMPARE(fixture.companion.model().characterSize(), characterSize);
    }

    // An entry's data must be exactly one of the size names as text. These rows give none, an
    // unknown name, a name in another case, and a number.
    void aSizeEntryWithoutASizeNameChangesNothing_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::newRow("none") << QVariant();
        QTest::newRow("unknown name") << QVariant("huge");
        QTest::newRow("other case") << QVariant("Large");
        QTest::newRow("not text") << QVariant(2);
    }
    void aSizeEntryWithoutASizeNameChangesNothing()
    {
        QFETCH(QVariant, data);
        Fixture fixture(*m_settings);
        QMenu *sizes = entry(fixture.menu.menu(), "zazの大きさ")->menu();
        // 特大 is added with the row's data and passed straight to changeCharacterSize. The check
        // marks, the stored setting and the character size must all stay as they were, with 小
        // checked as the default.
        QAction *stranger = sizes->addAction("特大");
        stranger->setData(data);

        fixture.menu.changeCharacterSize(stranger);
        QCOMPARE(outline(sizes), (QStringList{"小*", "標準", "大", "特大"}));
        QVERIFY(!m_settings->value("characterSize").isValid());
        QCOMPARE(fixture.companion.model().characterSize(), QSize(112, 161));
    }
};

// QTEST_MAIN creates a QApplication, which the menus and the companion's widgets need.
QTEST_MAIN(TestStatusMenu)
#include "test_status_menu.moc"
