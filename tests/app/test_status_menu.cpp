#include "app/status_face.h"
#include "app/status_menu.h"
#include "base/accent.h"
#include "companion/companion_presenter.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "tests/support/fake_status_item.h"
#include "tests/support/manual_time.h"

#include <QAction>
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
            QStringList({"zazを開く", "メモ", "ToDo", "集中タイマー", "-", "今のアプリのショートカット  ⌥Space", "-",
                "zazを呼ぶ", pinnedLine, "zazの大きさ", "["}) +
            sizeLines + QStringList({"]", "-", "終了 " + quitKey});
        QCOMPARE(outline(fixture.menu.menu()), expected);
        QCOMPARE(entry(fixture.menu.menu(), "zazの大きさ")->menu()->title(), "zazの大きさ");
    }

    void eachEntryDoesItsOwnAction()
    {
        QStringList done;
        auto record = [&](const QString &name) { return [&done, name] { done << name; }; };
        Fixture fixture(*m_settings,
            {record("openDashboard"), record("openMemo"), record("openTodo"), record("openFocus"), record("showDirivo"),
                record("summon"), record("quit")});
        for (const char *title :
            {"zazを開く", "メモ", "ToDo", "集中タイマー", "今のアプリのショートカット  ⌥Space", "zazを呼ぶ", "終了"})
            entry(fixture.menu.menu(), title)->trigger();
        QCOMPARE(
            done, QStringList({"openDashboard", "openMemo", "openTodo", "openFocus", "showDirivo", "summon", "quit"}));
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

    void faceFromTheResourcesWithTheToolTip_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("default") << "default";
        QTest::newRow("cheerful") << "cheerful";
        QTest::newRow("sleepy") << "sleepy";
    }
    void faceFromTheResourcesWithTheToolTip()
    {
        QFETCH(QString, face);
        FakeStatusItem item;
        setStatusFace(&item, face);
        QCOMPARE(item.icon.size(), 2);
        QCOMPARE(item.icon[0], QImage(ZAZ_RESOURCES "/assets/menubar/face-" + face + ".png"));
        QCOMPARE(item.icon[1].size(), QSize(36, 36));
        QCOMPARE(item.icon[1].deviceIndependentSize(), QSizeF(18, 18));
        QCOMPARE(item.toolTip, "zaz");
    }

    void missingFacesFallBack()
    {
        FakeStatusItem item;
        setStatusFace(&item, "nonexistent");
        QCOMPARE(item.icon.size(), 2);
        QCOMPARE(item.icon[0].size(), QSize(18, 18));
        QCOMPARE(item.icon[1].size(), QSize(36, 36));
        // The sparkles are drawn in the accent colour on a clear ground.
        QCOMPARE(item.icon[1].pixelColor(0, 0).alpha(), 0);
        QCOMPARE(item.icon[1].pixelColor(14, 20).rgb(), accent.rgb());
        QCOMPARE(item.toolTip, "zaz");

        // A face with only one of its pictures uses that one.
        QTemporaryDir folder;
        QVERIFY(QFile::copy(ZAZ_RESOURCES "/assets/menubar/face-sleepy@2x.png", folder.filePath("face-sleepy@2x.png")));
        const QList<QImage> images = statusFaceImages(folder.path(), "sleepy");
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].size(), QSize(36, 36));
    }

    void faceFollowsFocusEvents_data()
    {
        QTest::addColumn<CompanionEvent>("event");
        QTest::addColumn<QString>("face"); // empty: unchanged
        QTest::newRow("started") << CompanionEvent::focusStarted() << "cheerful";
        QTest::newRow("resumed") << CompanionEvent::focusResumed() << "cheerful";
        QTest::newRow("milestone 50") << CompanionEvent::focusMilestone(50) << "cheerful";
        QTest::newRow("milestone 10") << CompanionEvent::focusMilestone(10) << "cheerful";
        QTest::newRow("paused") << CompanionEvent::focusPaused() << "sleepy";
        QTest::newRow("cancelled") << CompanionEvent::focusCancelled() << "default";
        QTest::newRow("finished") << CompanionEvent::focusFinished() << "default";
        QTest::newRow("greeting") << CompanionEvent::greeting() << "";
        QTest::newRow("summoned") << CompanionEvent::summoned() << "";
        QTest::newRow("reminder") << CompanionEvent::reminderDue("歯医者") << "";
    }
    void faceFollowsFocusEvents()
    {
        QFETCH(CompanionEvent, event);
        QFETCH(QString, face);
        QCOMPARE(statusFaceAfter(event).value_or(QString()), face);
    }

    void countdownBesideTheFace_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65 s") << 65 << " 01:05";
        QTest::newRow("one hour stays in minutes") << 3600 << " 60:00";
        QTest::newRow("last second") << 1 << " 00:01";
        QTest::newRow("zero") << 0 << " 00:00";
        QTest::newRow("past zero") << -4 << " 00:00";
    }
    void countdownBesideTheFace()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        FakeStatusItem item;
        showCountdown(&item, seconds);
        QCOMPARE(item.label, text);
        QCOMPARE(item.labelGuide, " 00:00");
        showCountdown(&item, std::nullopt);
        QCOMPARE(item.label, QString());
    }
};

QTEST_MAIN(TestStatusMenu)
#include "test_status_menu.moc"
