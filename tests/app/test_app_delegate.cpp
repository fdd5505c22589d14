#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/status_face.h"
#include "app/storage_alert.h"
#include "companion/character_view.h"
#include "companion/companion_clock.h"
#include "companion/reminder_watcher.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/todo/todo_tab.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "settings/settings_window.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/fake_event_sound.h"
#include "tests/support/fake_login_start.h"
#include "tests/support/fake_status_item.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "tests/support/temporary_home.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(8, 15));

// The server account the settings window would have stored, and its password's keychain item.
void setServerAccount(SettingsStore &settings)
{
    setRemindersPlace(settings, RemindersPlace::CalDav);
    settings.setValue(calDavAddressKey, "https://dav.example.org/");
    settings.setValue(calDavUserKey, "me");
    settings.setValue(calDavCollectionKey, "https://dav.example.org/calendars/me/tasks/");
}

QString serverItem()
{
    MemorySettings settings;
    setServerAccount(settings);
    return calDavPasswordAccount(configuredCalDavAccount(settings));
}

// A reminder on the server, due a few minutes before the launch.
void dueOnTheServer(FakeRemindersStore &store)
{
    Reminder reminder = RemindersStore::createReminder(*store.defaultList, "請求書を払う");
    reminder.due = morning.addSecs(-300);
    store.items.append(reminder);
}

// What a launch finds: the personal data file's bytes (none: no file yet), the
// reminders in the store and what the keychain holds.
struct Before {
    QByteArray dataFile;
    std::function<void(FakeRemindersStore &)> reminders;
    std::function<void(DummyKeychain &)> keychain = {};
    // What reaches a CalDAV server; none by default.
    FindCalDavBackend calDav = [] { return CalDavBackendLookup{nullptr, "no CalDAV in this test"}; };
};

// One run of the program against the test's settings and personal data in a temporary
// folder, with time moved by hand, a status item that remembers what it shows, reminders
// in memory (a server account's as the program makes them: usable once the keychain has
// given the password, connected without a question) and alerts written down.
struct Launch {
    Launch(QDateTime at, SettingsStore &settings, Before before = {})
        : time(std::move(at)),
          dataFile(writeDataFile(folder, before.dataFile)),
          store(std::make_unique<DummyKeychain>(), dataFile),
          model(store),
          delegate({time, settings,
              [this]() -> Model & {
                  ++modelAsked;
                  return model;
              },
              store,
              [this, before, &settings](auto, const CalDavPassword &password) {
                  auto made = std::make_unique<FakeRemindersStore>();
                  if (configuredRemindersPlace(settings) == RemindersPlace::CalDav) {
                      made->asks = false;
                      if (!password.password)
                          made->unavailable =
                              password.problem.isEmpty() ? "パスワードを待っています" : password.problem;
                  }
                  if (before.reminders)
                      before.reminders(*made);
                  reminders = made.get();
                  return made;
              },
              [this] {
                  auto made = std::make_unique<FakeStatusItem>();
                  status = made.get();
                  return made;
              },
              [this](const QString &message) { alerts << message; }, [] { return std::make_unique<FakeLoginStart>(); },
              [this](QWidget *, const QString &) { return chosenFolder; },
              [this] {
                  auto made = std::make_unique<FakeEventSound>();
                  sound = made.get();
                  return made;
              },
              [this, before] {
                  auto made = std::make_unique<DummyKeychain>();
                  if (before.keychain)
                      before.keychain(*made);
                  keychain = made.get();
                  return made;
              },
              before.calDav, [] { return std::unique_ptr<DesktopNotifications>(); }})
    {
        // As in the program, the launch runs from the event loop, after what was posted
        // while everything was made.
        QCoreApplication::processEvents();
        delegate.applicationDidFinishLaunching();
    }
    static QString writeDataFile(const QTemporaryDir &folder, const QByteArray &bytes)
    {
        const QString path = folder.filePath("personal-data.bin");
        QFile file(path);
        if (!bytes.isNull() && !(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    PresenterModel::State state() const { return delegate.companion()->model().state(); }
    QString said() const { return delegate.companion()->bubble()->text(); }

    ManualTime time;
    QTemporaryDir folder;
    QString dataFile;
    SecureStore store;
    Model model;
    // How often the program asked for the personal data.
    int modelAsked = 0;
    FakeRemindersStore *reminders = nullptr;
    FakeStatusItem *status = nullptr;
    FakeEventSound *sound = nullptr;
    DummyKeychain *keychain = nullptr;
    QStringList alerts;
    // What the settings window's folder dialog answers.
    QString chosenFolder;
    AppDelegate delegate;
};

// The pictures a status item shows for `face` with no countdown.
QList<QImage> facePictures(const QString &face)
{
    FakeStatusItem item;
    StatusFace(&item).showFace(face);
    return item.icon;
}

QStringList titles(const QList<QAction *> &entries)
{
    QStringList texts;
    for (const QAction *entry : entries)
        texts << entry->text();
    return texts;
}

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

    // A click on the companion opens the dashboard on its current tab; until then it is
    // not built at all, not even hidden.
    void theCompanionOpensTheDashboard()
    {
        m_settings.setValue("dashboardTab", "ToDo");
        Launch launch(morning, m_settings);
        launch.time.advance(2s);
        QVERIFY(!launch.delegate.dashboardBuilt());
        launch.delegate.companion()->onTap();
        QVERIFY(launch.delegate.dashboardBuilt());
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

    // The face beside the countdown follows the focus timer, and the time left shows
    // beside it (on a panel that draws labels) and in the tooltip while a countdown runs.
    void theStatusItemFollowsACountdown()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings);
        launch.status->setShowsLabel(true);
        QVERIFY(facePictures("cheerful") != facePictures("default"));
        QCOMPARE(launch.status->icon, facePictures("default"));
        QCOMPARE(launch.status->label, QString());
        DashboardController *dashboard = launch.delegate.dashboard();

        dashboard->toggleFocus();
        QCOMPARE(launch.status->icon, facePictures("cheerful"));
        launch.time.advance(1s);
        QCOMPARE(launch.status->label, QString(" 24:59"));
        launch.time.advance(64s);
        QCOMPARE(launch.status->label, QString(" 23:55"));
        QCOMPARE(launch.status->toolTip, QString("zaz"));
        QCOMPARE(launch.status->toolTipText, QString("残り 23:55"));

        dashboard->toggleFocus();
        QCOMPARE(launch.status->icon, facePictures("sleepy"));
        QCOMPARE(launch.said(), CompanionEvent::focusPaused().message());
        dashboard->toggleFocus();
        QCOMPARE(launch.status->icon, facePictures("cheerful"));

        launch.time.advance(25min);
        QCOMPARE(launch.said(), CompanionEvent::focusFinished().message());
        QCOMPARE(launch.status->icon, facePictures("default"));
        QCOMPARE(launch.status->label, QString());
        QCOMPARE(launch.status->toolTipText, QString());
        QCOMPARE(launch.sound->requested, QStringList{"complete"});
    }

    // Started with reminders already due: the watcher runs from launch on the app's one
    // store and the companion announces the earliest; the next comes a minute later.
    void dueRemindersReachTheCompanion()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings,
            {{}, [](FakeRemindersStore &store) {
                 store.accessState = RemindersAccess::Granted;
                 for (const auto &[title, minutesAgo] : {std::pair{"牛乳を買う", 5}, std::pair{"電話する", 20}}) {
                     Reminder reminder = RemindersStore::createReminder(*store.defaultList, title);
                     reminder.due = morning.addSecs(-60 * minutesAgo);
                     store.items.append(reminder);
                 }
             }});
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("電話する").message());
        QCOMPARE(launch.state(), PresenterModel::State::shown);
        launch.time.advance(60s);
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("牛乳を買う").message());
        QCOMPARE(m_settings.value(ReminderWatcher::announcedKey).toStringList().size(), 2);
        // The dashboard's to-do tab lists the same store's reminders.
        launch.delegate.dashboard()->present("ToDo");
        QTRY_COMPARE(launch.delegate.dashboard()->todoTab()->todoTable()->count(), 2);
    }

    // An announcement also sounds and asks for attention in the status item, with the
    // title in its tooltip, until the to-do tab shows.
    void aDueReminderAsksForAttentionUntilTheListShows()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings, {{}, [](FakeRemindersStore &store) {
                                                store.accessState = RemindersAccess::Granted;
                                                dueOnTheServer(store);
                                            }});
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("請求書を払う").message());
        QVERIFY(!launch.status->attention.isEmpty());
        QCOMPARE(launch.status->toolTipText, "リマインダー：請求書を払う");
        QCOMPARE(launch.sound->requested, QStringList{"message-new-instant"});
        launch.delegate.dashboard()->present("ToDo");
        QTRY_VERIFY(launch.status->attention.isEmpty());
        QCOMPARE(launch.status->toolTipText, QString());
    }

    // A server account set before the launch is the user's yes: it is connected at launch
    // and its due reminders are announced, with no dashboard built for it. The dashboard
    // opened later lists them without connecting again.
    void aServerAccountConnectsWithoutTheDashboard()
    {
        setServerAccount(m_settings);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings, {{}, dueOnTheServer, [](DummyKeychain &keychain) {
                                                keychain.items.insert({calDavPasswordService(), serverItem()}, "pw");
                                            }});
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("請求書を払う").message());
        QVERIFY(!launch.delegate.dashboardBuilt());
        QCOMPARE(launch.reminders->accessRequests, 1);

        launch.delegate.dashboard()->present("ToDo");
        QTRY_COMPARE(launch.delegate.dashboard()->todoTab()->todoTable()->count(), 1);
        QVERIFY(launch.delegate.dashboard()->todoTab()->todoField()->isEnabled());
        QCOMPARE(launch.reminders->accessRequests, 1);
    }

    // A keychain that does not answer at launch is asked again after a while: once it
    // answers, the account is connected and announces, with nobody pressing 接続.
    void aKeychainThatAnswersLateStillConnectsTheAccount()
    {
        setServerAccount(m_settings);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings, {{}, dueOnTheServer, [](DummyKeychain &keychain) {
                                                keychain.items.insert({calDavPasswordService(), serverItem()}, "pw");
                                                keychain.silent = true;
                                            }});
        QTRY_VERIFY(launch.reminders->unavailable.contains("キーチェーン"));
        QCOMPARE(launch.keychain->reads, 1);
        launch.keychain->silent = false;
        launch.time.advance(CalDavPasswordReader::firstRetryDelay);
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("請求書を払う").message());
        QCOMPARE(launch.keychain->reads, 2);
        QVERIFY(!launch.delegate.dashboardBuilt());
    }

    // A server down or failing at launch is asked again at the watcher's rhythm, once a
    // minute, and taken up as soon as it answers, without a restart.
    void aServerThatFailedAtLaunchIsAskedAgain()
    {
        setServerAccount(m_settings);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings,
            {{},
                [](FakeRemindersStore &store) {
                    dueOnTheServer(store);
                    store.unreachable = true;
                },
                [](DummyKeychain &keychain) {
                    keychain.items.insert({calDavPasswordService(), serverItem()}, "pw");
                }});
        // Until the answers on their way have arrived (at launch the watcher may ask once more
        // as it starts).
        const auto settle = [] {
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
        };
        QTRY_VERIFY(launch.reminders->accessRequests >= 1);
        settle();
        for (int minute = 0; minute < 2; ++minute) {
            const int before = launch.reminders->accessRequests;
            launch.time.advance(ReminderWatcher::interval);
            QCOMPARE(launch.reminders->accessRequests, before + 1);
            settle();
        }
        QCOMPARE(launch.said(), QString());
        launch.reminders->unreachable = false;
        launch.time.advance(ReminderWatcher::interval);
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("請求書を払う").message());
        // Connected: no more questions.
        const int connected = launch.reminders->accessRequests;
        launch.time.advance(ReminderWatcher::interval);
        QCoreApplication::processEvents();
        QCOMPARE(launch.reminders->accessRequests, connected);
    }

    // Back from a server account to この端末, the program's own folder is connected at once
    // and the watcher announces what is due there, without the to-do tab.
    void backOnThisComputerTheWatcherFollowsTheNewStore()
    {
        setServerAccount(m_settings);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings,
            {{},
                [this](FakeRemindersStore &store) {
                    // The program's own folder needs no question either; only it holds the item.
                    store.asks = false;
                    if (configuredRemindersPlace(m_settings) == RemindersPlace::ThisComputer)
                        dueOnTheServer(store);
                },
                [](DummyKeychain &keychain) {
                    keychain.items.insert({calDavPasswordService(), serverItem()}, "pw");
                }});
        QTRY_COMPARE(launch.reminders->accessState, RemindersAccess::Granted);
        launch.delegate.openSettings();
        launch.delegate.settingsWindow()->thisComputerButton()->click();
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::ThisComputer);
        QTRY_COMPARE(launch.said(), CompanionEvent::reminderDue("請求書を払う").message());
        QVERIFY(!launch.delegate.dashboardBuilt());
    }

    // The launch shows the companion first: the personal data and the reminders wait
    // until it has been drawn (or, when it is not shown, until the launch is done).
    void whatCanWaitStartsAfterTheFirstFrame_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("pinned") << true;
        QTest::newRow("not shown") << false;
    }
    void whatCanWaitStartsAfterTheFirstFrame()
    {
        QFETCH(bool, pinned);
        m_settings.setValue("companionPinned", pinned);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(
            morning, m_settings, {{}, [](FakeRemindersStore &store) { store.accessState = RemindersAccess::Granted; }});
        QCOMPARE(launch.modelAsked, 0);
        QCOMPARE(launch.reminders->fetches, 0);
        QTRY_VERIFY(launch.reminders->fetches > 0);
        QCOMPARE(launch.modelAsked, 1);
        QVERIFY(!launch.delegate.dashboardBuilt());
    }

    // A companion that is shown but never painted (moved off screen, say) holds up what
    // waits for its first frame a moment only.
    void whatWaitsForTheFirstFrameRunsWhenNoneComes()
    {
        m_settings.setValue("companionPinned", true);
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(
            morning, m_settings, {{}, [](FakeRemindersStore &store) { store.accessState = RemindersAccess::Granted; }});
        struct NoPaint : QObject {
            bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }
        } noPaint;
        QWidget *window = launch.delegate.companion()->window();
        window->installEventFilter(&noPaint);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        QCOMPARE(launch.modelAsked, 0);
        launch.time.advance(1s);
        QTRY_VERIFY(launch.reminders->fetches > 0);
        QCOMPARE(launch.modelAsked, 1);
    }

    // A failure found while the data was first read is shown once the program runs;
    // the same message again shows nothing, another message shows a second alert.
    void theStorageAlertShowsEachMessageOnce()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings, {QByteArray("not sealed data, only forty bytes long!!"), {}});
        QCOMPARE(launch.alerts.size(), 1);
        const QString first = launch.alerts.first();
        QVERIFY(!first.isEmpty());
        QApplication::processEvents();
        QCOMPARE(launch.alerts, QStringList{first});
        emit launch.store.failed(first);
        QApplication::processEvents();
        QCOMPARE(launch.alerts, QStringList{first});
        emit launch.store.failed("another failure");
        emit launch.store.failed("another failure");
        QCOMPARE(launch.alerts, (QStringList{first, "another failure"}));
    }

    // The alert itself: in front and active, modal, the fixed words above the store's message.
    void theStorageAlertAsShown()
    {
        showStorageAlert("保存データの暗号鍵がキーチェーンにありません。");
        QMessageBox *alert = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                alert = box;
        }
        QVERIFY(alert);
        QCOMPARE(alert->text(), QString("データを保存できません"));
        QCOMPARE(alert->informativeText(), QString("保存データの暗号鍵がキーチェーンにありません。"));
        QCOMPARE(alert->windowModality(), Qt::ApplicationModal);
        QVERIFY(QTest::qWaitForWindowActive(alert));
        QPointer<QMessageBox> closing(alert);
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!closing);
    }

    // Without a panel that shows status items every entry of the status menu stays in
    // reach: a right click on the companion opens the menu itself, and the dashboard's
    // menu button holds the same entries above its own menus.
    void theStatusMenuWithoutAPanel()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        Launch launch(morning, m_settings);
        QVERIFY(!launch.status->isHostPresent());
        QMenu *statusMenu = launch.delegate.statusMenu()->menu();
        QCOMPARE(launch.status->menu, statusMenu);

        launch.delegate.companion()->show(CompanionEvent::summoned());
        // As the window system delivers a right click: to the character, then to its window.
        CharacterView *character = launch.delegate.companion()->character();
        const QPoint inside(character->width() / 2, character->height() / 2);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, character->mapToGlobal(inside));
        QApplication::sendEvent(character, &rightClick);
        QTRY_VERIFY(statusMenu->isVisible());
        statusMenu->close();
        // A right click is not a click: the dashboard stays closed.
        QVERIFY(!launch.delegate.dashboard()->window()->isVisible());

        QList<QAction *> entries = statusMenu->actions();
        entries.removeOne(launch.delegate.statusMenu()->quitItem());
        entries.removeLast(); // the separator before it
        const QList<QAction *> offered = launch.delegate.dashboard()->menuButton()->menu()->actions();
        QCOMPARE(offered.mid(0, entries.size()), entries);
        QCOMPARE(titles(offered.mid(entries.size())), (QStringList{"", "zaz Assistant", "編集", "ウインドウ"}));

        // Chosen from the dashboard, an entry does what it does in the panel.
        offered[2]->trigger();
        QCOMPARE(launch.delegate.dashboard()->currentTab(), 1);
    }

    // 設定… opens the one settings window; a reminders folder chosen there is read at once
    // by the to-do tab, from a store made for it.
    void settingsWindowChangesTheStoreAtOnce()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        int made = 0;
        Launch launch(morning, m_settings,
            {{}, [&made](FakeRemindersStore &store) { store.name = QString("store %1").arg(++made); }});
        QAction *settings = nullptr;
        for (QAction *entry : launch.delegate.statusMenu()->menu()->actions())
            if (entry->text() == "設定…")
                settings = entry;
        QVERIFY(settings);
        settings->trigger();
        SettingsWindow *window = launch.delegate.settingsWindow();
        QVERIFY(window && window->isVisible());
        settings->trigger();
        QCOMPARE(launch.delegate.settingsWindow(), window);

        QTemporaryDir folder;
        launch.chosenFolder = folder.path();
        window->folderButton()->click();
        QCOMPARE(m_settings.readString("remindersFolder"), folder.path());
        QCOMPARE(made, 2);
        QCOMPARE(launch.delegate.dashboard()->todoTab()->reminderStatus()->text(), "store 2をそのまま使います");
    }

    // The CalDAV back-end (HTTP, TLS) is asked for only when the form connects, not when the
    // window opens; one that cannot be had is the reason in the line under the form.
    void theCalDavFormSaysWhyItCannotConnect()
    {
        m_settings.setValue("companionLastGreetingDay", "2026-03-05");
        int asked = 0;
        Launch launch(morning, m_settings, {{}, {}, {}, [&asked] {
                                                ++asked;
                                                return CalDavBackendLookup{nullptr, "部品がありません"};
                                            }});
        launch.delegate.openSettings();
        SettingsWindow *window = launch.delegate.settingsWindow();
        window->calDavButton()->click();
        QCOMPARE(asked, 0);
        window->addressField()->setText("https://dav.example.org/");
        window->userField()->setText("alice");
        window->passwordField()->setText("pw");
        window->connectButton()->click();
        QTRY_VERIFY(window->calDavStatusLabel()->text().contains("部品がありません"));
        QCOMPARE(window->calDavStatusLabel()->text(), "『dav.example.org』に接続できませんでした：部品がありません");
        QCOMPARE(asked, 1);
        QVERIFY(window->connectButton()->isEnabled());
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::Folder);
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
