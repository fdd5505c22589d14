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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// One line per entry: its title with "*" when checked and its shortcut, "-" for a
// separator, "[" and "]" around a submenu.
QStringList outline(const QMenu *menu)
{
    QStringList lines;
    for (const QAction *entry : menu->actions()) {
        if (entry->isSeparator()) {
            lines << "-";
            continue;
        }
        QString line = entry->text() + (entry->isChecked() ? "*" : "");
        if (!entry->shortcut().isEmpty())
            line += " " + entry->shortcut().toString();
        lines << line;
        if (entry->menu())
            lines << "[" << outline(entry->menu()) << "]";
    }
    return lines;
}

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

Q_DECLARE_METATYPE(CompanionEvent)

class TestStatusMenu : public QObject {
    Q_OBJECT
private:
    // A companion with its clock in the test's hand, and the menu over it.
    struct Fixture {
        explicit Fixture(SettingsStore &settings, StatusMenu::Actions actions = {})
            : companion(QSize(112, 161), {time, {}}), menu(std::move(actions), companion, settings)
        {
        }
        ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
        CompanionPresenter companion;
        StatusMenu menu;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<SystemSettingsStore> m_settings;

    QString settingsFile() const { return m_dir.filePath("settings.conf"); }

private slots:
    void init()
    {
        QFile::remove(settingsFile());
        m_settings = std::make_unique<SystemSettingsStore>(settingsFile());
    }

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

        const QString quitKey = QKeySequence(Qt::CTRL | Qt::Key_Q).toString();
        const QStringList expected =
            QStringList({"zazを開く", "メモ", "ToDo", "集中タイマー", "-", "今のアプリのショートカット", "-",
                "zazを呼ぶ", pinnedLine, "zazの大きさ", "["}) +
            sizeLines + QStringList({"]", "-", "設定…", "-", "終了 " + quitKey});
        QCOMPARE(outline(fixture.menu.menu()), expected);
        const QMenu *sizes = entry(fixture.menu.menu(), "zazの大きさ")->menu();
        QCOMPARE(sizes->title(), "zazの大きさ");
        for (const QAction *size : sizes->actions())
            QVERIFY2(size->actionGroup() && size->actionGroup()->isExclusive(), "the sizes are radio items");
    }

    // With the program's palette, the entry under the pointer is drawn in the accent.
    void theHighlightIsTheAccent()
    {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(withAccentHighlight(before));
        Fixture fixture(*m_settings);
        QMenu *menu = fixture.menu.menu();
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction *first = menu->actions().first();
        menu->setActiveAction(first);
        const QImage shot = menu->grab().toImage();
        const QRect entry = menu->actionGeometry(first);
        int accentPixels = 0;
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
        auto record = [&](const QString &name) { return [&done, name] { done << name; }; };
        Fixture fixture(*m_settings,
            {record("openDashboard"), record("openMemo"), record("openTodo"), record("openFocus"), record("showDirivo"),
                record("summon"), record("openSettings"), record("quit")});
        for (const char *title :
            {"zazを開く", "メモ", "ToDo", "集中タイマー", "今のアプリのショートカット", "zazを呼ぶ", "設定…", "終了"})
            entry(fixture.menu.menu(), title)->trigger();
        QCOMPARE(done,
            QStringList({"openDashboard", "openMemo", "openTodo", "openFocus", "showDirivo", "summon", "openSettings",
                "quit"}));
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
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("companionPinned").toBool(), true);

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
        m_settings->setValue("characterSize", "standard");
        Fixture fixture(*m_settings);
        const QMenu *sizes = entry(fixture.menu.menu(), "zazの大きさ")->menu();

        entry(sizes, title)->trigger();
        QCOMPARE(outline(sizes), sizeLines);
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("characterSize").toString(), stored);
        QCOMPARE(fixture.companion.model().characterSize(), characterSize);
    }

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
        QAction *stranger = sizes->addAction("特大");
        stranger->setData(data);

        fixture.menu.changeCharacterSize(stranger);
        QCOMPARE(outline(sizes), (QStringList{"小*", "標準", "大", "特大"}));
        QVERIFY(!m_settings->value("characterSize").isValid());
        QCOMPARE(fixture.companion.model().characterSize(), QSize(112, 161));
    }
};

QTEST_MAIN(TestStatusMenu)
#include "test_status_menu.moc"
