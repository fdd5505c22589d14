#include "app/app_delegate.h"
#include "app/application_names.h"
#include "companion/companion_clock.h"
#include "tests/support/manual_time.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));

// One run of the program against the test's settings, with time moved by hand.
struct Launch {
    explicit Launch(QDateTime at) : time(std::move(at)), delegate({time.timers(), time.clock()})
    {
        delegate.applicationDidFinishLaunching();
    }
    PresenterModel::State state() const { return delegate.companion()->model().state(); }

    ManualTime time;
    AppDelegate delegate;
};

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Before the first QSettings: the store lives in the temporary folder.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        setApplicationNames();
    }
    void init() { QSettings().clear(); }

    void settingsLiveInTheApplicationsOwnFile()
    {
        QSettings().setValue("characterSize", "large");
        QSettings().sync();
        QVERIFY(QFileInfo::exists(m_home.path() + "/config/zaz/assistant.conf"));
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
            QSettings().setValue("characterSize", stored);
        Launch launch(morning);
        QCOMPARE(launch.delegate.companion()->model().characterSize(), size);
    }

    void firstLaunchGreetsAfterADelay()
    {
        Launch launch(morning);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);
        QVERIFY(!launch.delegate.companion()->pinned());
        // The day is stored before the greeting shows.
        QCOMPARE(QSettings().value("companionLastGreetingDay").toString(), QString("2026-03-05"));
        launch.time.advance(599ms);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);
        launch.time.advance(1ms);
        QCOMPARE(launch.state(), PresenterModel::State::shown);
        QCOMPARE(launch.delegate.companion()->bubble()->text(), CompanionClock::greeting(morning));
        // The greeting's own duration: 8 s on screen.
        launch.time.advance(8s);
        QCOMPARE(launch.state(), PresenterModel::State::hidden);
    }

    void greetsOncePerDayAcrossLaunches()
    {
        {
            Launch first(morning);
            first.time.advance(1s);
            QCOMPARE(first.state(), PresenterModel::State::shown);
        }
        {
            Launch sameDay(morning.addSecs(10 * 3600));
            sameDay.time.advance(1s);
            QCOMPARE(sameDay.state(), PresenterModel::State::hidden);
        }
        {
            // Just after local midnight is a new day.
            Launch nextDay(QDateTime(QDate(2026, 3, 6), QTime(0, 1)));
            nextDay.time.advance(1s);
            QCOMPARE(nextDay.state(), PresenterModel::State::shown);
            QCOMPARE(QSettings().value("companionLastGreetingDay").toString(), QString("2026-03-06"));
        }
    }

    void aSecondLaunchWithinTheDelayDoesNotGreet()
    {
        Launch first(morning);
        Launch second(morning.addMSecs(100));
        second.time.advance(1s);
        QCOMPARE(second.state(), PresenterModel::State::hidden);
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
            QSettings().setValue("companionPinned", stored);
        QSettings().setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning);
        QCOMPARE(launch.state(), pinned ? PresenterModel::State::pinned : PresenterModel::State::hidden);
        QCOMPARE(launch.delegate.companion()->window()->isVisible(), pinned);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "test_app_delegate.moc"
