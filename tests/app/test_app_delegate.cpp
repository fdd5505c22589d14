#include "app/app_delegate.h"
#include "app/application_names.h"
#include "companion/companion_clock.h"
#include "dashboard/dashboard_controller.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "tests/support/temporary_home.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));

// One run of the program against the test's settings and personal data in a temporary
// folder, with time moved by hand.
struct Launch {
    Launch(QDateTime at, SettingsStore &settings)
        : time(std::move(at)),
          store(std::make_unique<DummyKeychain>(), folder.filePath("personal-data.bin")),
          model(store),
          delegate(time, settings, model)
    {
        delegate.applicationDidFinishLaunching();
    }
    PresenterModel::State state() const { return delegate.companion()->model().state(); }

    ManualTime time;
    QTemporaryDir folder;
    SecureStore store;
    Model model;
    AppDelegate delegate;
};

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private:
    TemporaryHome m_home;
    MemorySettings m_settings;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        setApplicationNames();
    }
    void init() { m_settings.values.clear(); }

    void settingsLiveInTheApplicationsOwnFile()
    {
        SystemSettingsStore settings;
        settings.setValue("characterSize", "large");
        QVERIFY(QFileInfo::exists(m_home.path() + "/.config/zaz/assistant.conf"));
    }

    void savedCharacterSizeFallsBackToSmall_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QSize>("size");
        QTest::newRow("absent") << QVariant() << QSize(112, 161);
        QTest::newRow("small") << QVariant("small") << QSize(112, 161);
        QTest::newRow("standard") << QVariant("standard") << QSize(140, 201);
        QTest::newRow("large") << QVariant("large") << QSize(168, 241);
        QTest::newRow("other case") << QVariant("Large") << QSize(112, 161);
        QTest::newRow("unknown text") << QVariant("huge") << QSize(112, 161);
        QTest::newRow("number") << QVariant(2) << QSize(112, 161);
        QTest::newRow("list") << QVariant(QStringList{"large"}) << QSize(112, 161);
    }
    void savedCharacterSizeFallsBackToSmall()
    {
        QFETCH(QVariant, stored);
        QFETCH(QSize, size);
        if (stored.isValid())
            m_settings.setValue("characterSize", stored);
        Launch launch(morning, m_settings);
        QCOMPARE(launch.delegate.companion()->model().characterSize(), size);
    }

    // The day's first launch: the companion greets after a moment, then slides out.
    void firstLaunchGreetsAfterADelay()
    {
        Launch launch(morning, m_settings);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);
        QVERIFY(!launch.delegate.companion()->pinned());
        launch.time.advance(599ms);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);
        launch.time.advance(1ms);
        QCOMPARE(launch.state(), PresenterModel::State::shown);
        QCOMPARE(launch.delegate.companion()->bubble()->text(), CompanionClock::greeting(morning));
        // The greeting's own duration: 8 s on screen.
        launch.time.advance(8s);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);

        Launch sameDay(morning.addSecs(3600), m_settings);
        sameDay.time.advance(1s);
        QCOMPARE(sameDay.state(), PresenterModel::State::hidden);
    }

    void pinnedAtLaunchShowsAtOnce_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("not a boolean") << QVariant("sometimes") << false;
    }
    void pinnedAtLaunchShowsAtOnce()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, pinned);
        if (stored.isValid())
            m_settings.setValue("companionPinned", stored);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings);
        QCOMPARE(launch.state(), pinned ? PresenterModel::State::pinned : PresenterModel::State::hidden);
        QCOMPARE(launch.delegate.companion()->window()->isVisible(), pinned);
    }

    // A click on the companion opens the dashboard on its current tab.
    void theCompanionOpensTheDashboard()
    {
        m_settings.setValue("dashboardTab", "ToDo");
        Launch launch(morning, m_settings);
        QVERIFY(!launch.delegate.dashboard()->window()->isVisible());
        launch.delegate.companion()->onTap();
        QVERIFY(launch.delegate.dashboard()->window()->isVisible());
        QCOMPARE(launch.delegate.dashboard()->currentTab(), 1);
    }

    void theCompanionSpeaksThroughACountdown()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings);
        launch.delegate.dashboard()->toggleFocus();
        QCOMPARE(launch.state(), PresenterModel::State::shown);
        QCOMPARE(launch.delegate.companion()->bubble()->text(), QString("ここで見守ってるね。"));
    }

    // RUVOVE_AUTOSTART_FOCUS set to exactly "1": a second after launch the dashboard opens
    // on the focus tab with a fresh countdown running.
    void focusStartsByItself_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("starts");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void focusStartsByItself()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, starts);
        if (value.isNull())
            qunsetenv("RUVOVE_AUTOSTART_FOCUS");
        else
            qputenv("RUVOVE_AUTOSTART_FOCUS", value);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings);
        qunsetenv("RUVOVE_AUTOSTART_FOCUS");
        DashboardController *dashboard = launch.delegate.dashboard();
        launch.time.advance(999ms);
        QVERIFY(!dashboard->window()->isVisible());
        launch.time.advance(1ms);
        QCOMPARE(dashboard->window()->isVisible(), starts);
        QCOMPARE(dashboard->focus().running(), starts);
        if (!starts)
            return;
        QCOMPARE(dashboard->currentTab(), 2);
        QCOMPARE(launch.state(), PresenterModel::State::shown);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "test_app_delegate.moc"
