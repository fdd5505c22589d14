// The settings window over settings in memory, a login start that is a flag, a folder
// dialog and a CalDAV server that answer what the test says, and an in-memory keychain.

#include "dashboard/focus/focus_settings.h"
#include "platform/keychain_worker.h"
#include "reminders/reminders_store_factory.h"
#include "settings/caldav_setup.h"
#include "settings/settings_model.h"
#include "settings/settings_window.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/fake_login_start.h"
#include "tests/support/files.h"
#include "tests/support/label_testing.h"
#include "tests/support/memory_settings.h"
#include "tests/support/scripted_discovery.h"
#include "tests/support/temporary_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;
using namespace zaz::testing;

// Each test builds windows with start(). The settings, login start, keychain and server held in
// members outlive those windows, and init resets them before every test.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    // The settings, the login start and the folder dialog outlive a window and its model,
    // as the user's files outlive a run of the program.
    struct Run {
        // Members are built in the order they are declared, so model and calDav must stay above
        // window, which is built from both. The lambda stands in for the folder dialog: it gets
        // the start folder and returns the chosen folder, and an empty answer counts as
        // cancelling.
        Run(MemorySettings &settings, FakeLoginStart &loginStart, std::function<QString()> answer,
            KeychainWorker &keychain, ScriptedDiscovery &server)
            : model(settings, loginStart),
              calDav(settings, keychain, server.discover()),
              window(model, calDav, [this, answer](QWidget *, const QString &start) {
                  // Records each folder the dialog opened on, for tests to compare.
                  starts << start;
                  // The answer is read when the dialog opens, so setting m_answer after start()
                  // still takes effect.
                  return answer();
              })
        {
        }
        SettingsModel model;
        CalDavSetup calDav;
        SettingsWindow window;
        QStringList starts;
    };

    // Its path is the folder the dialog is expected to open on when no folder has been chosen yet.
    TemporaryHome m_home;
    MemorySettings m_settings;
    FakeLoginStart m_loginStart;
    QString m_answer;
    // Points into the DummyKeychain owned by m_keychainWorker and is valid only while that worker
    // lives; init replaces both together.
    DummyKeychain *m_keychain = nullptr;
    std::unique_ptr<KeychainWorker> m_keychainWorker;
    ScriptedDiscovery m_server;

    // The answer lambda captures this, so later changes to m_answer reach windows that are already
    // open.
    std::unique_ptr<Run> start()
    {
        return std::make_unique<Run>(
            m_settings, m_loginStart, [this] { return m_answer; }, *m_keychainWorker, m_server);
    }

    // Types an account into the form and connects; the server finds two collections.
    void connectAccount(Run &run)
    {
        run.window.calDavButton()->click();
        run.window.addressField()->setText(u"https://dav.example.org/"_s);
        // Spaces around the user name are typed on purpose; the request and the reopened form
        // expect "alice" without them.
        run.window.userField()->setText(u" alice "_s);
        run.window.passwordField()->setText(u"pw"_s);
        run.window.connectButton()->click();
        // The connect button stays disabled while the server's answer is pending.
        QVERIFY(!run.window.connectButton()->isEnabled());
        // The first collection has a colour and the second has none, which the icon checks in
        // calDavAccountFromTheForm rely on.
        m_server.answer(QList<CalDavCollection>{
            {QUrl(u"https://dav.example.org/alice/work/"_s), u"仕事"_s, QColor(Qt::red)},
            {QUrl(u"https://dav.example.org/alice/home/"_s), u"家"_s, QColor()},
        });
        // Storing the password in the keychain happens later, so the test waits until the button
        // is enabled again.
        QTRY_VERIFY(run.window.connectButton()->isEnabled());
    }

private slots:
    void init()
    {
        m_settings.values.clear();
        m_loginStart = FakeLoginStart();
        m_answer.clear();
        auto keychain = std::make_unique<DummyKeychain>();
        m_keychain = keychain.get();
        m_keychainWorker = std::make_unique<KeychainWorker>(std::move(keychain));
        // Drops the requests and any pending answer of the previous test.
        m_server = {};
    }

    // Before 接続 in this window, 追加先 shows the stored collection by the name the server
    // gave it; settings written before names were kept show the last part of its address.
    void theStoredCollectionShowsByName_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("named") << u"https://dav.example.org/alice/home/"_s << QVariant(u"家"_s) << u"家"_s;
        // Without a stored name, the last part of the collection's path is shown.
        QTest::newRow("older settings") << u"https://dav.example.org/alice/home/"_s << QVariant() << u"home"_s;
        // A collection at the top of the server has no last path part, so the full address is
        // shown.
        QTest::newRow("at the top") << u"https://dav.example.org/"_s << QVariant() << u"https://dav.example.org/"_s;
    }
    void theStoredCollectionShowsByName()
    {
        QFETCH(QString, collection);
        QFETCH(QVariant, name);
        QFETCH(QString, shown);
        // Writes the keys directly, as an earlier run would have left them.
        setRemindersPlace(m_settings, RemindersPlace::CalDav);
        m_settings.setValue(calDavAddressKey, u"https://dav.example.org/"_s);
        m_settings.setValue(calDavUserKey, u"alice"_s);
        m_settings.setValue(calDavCollectionKey, collection);
        if (name.isValid())
            m_settings.setValue(CalDavSetup::collectionNameKey, name);
        const auto run = start();
        // Before connecting, only the stored collection is listed.
        QCOMPARE(run->window.collectionBox()->count(), 1);
        QCOMPARE(run->window.collectionBox()->currentText(), shown);
    }

    // The server is chosen with the form: the reminders move there only once the server
    // has accepted the account, and the next opening shows the account without its password.
    void calDavAccountFromTheForm()
    {
        {
            // This window is closed at the end of the block, so the window opened after it reads
            // only what was stored.
            const auto run = start();
            QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
            QSignalSpy account(&run->calDav, &CalDavSetup::accountChanged);
            QVERIFY(run->window.calDavForm()->isHidden());
            run->window.calDavButton()->click();
            QVERIFY(!run->window.calDavForm()->isHidden());
            QVERIFY(run->window.calDavButton()->isChecked());
            QVERIFY(run->window.removeAccountButton()->isHidden());
            QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::Folder);
            // Showing the form alone stores nothing and emits no signal.
            QCOMPARE(moved.count() + account.count(), 0);

            // Plain http to another computer is refused in the status line.
            run->window.addressField()->setText(u"http://dav.example.org/"_s);
            run->window.userField()->setText(u"alice"_s);
            // No password is typed, yet the http address is refused first, and no request is sent.
            run->window.connectButton()->click();
            QVERIFY(run->window.calDavStatusLabel()->text().contains(u"https://"_s));
            QVERIFY(m_server.requests.isEmpty());

            connectAccount(*run);
            QCOMPARE(m_server.requests.last().userName, u"alice"_s);
            QCOMPARE(account.count(), 1);
            QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::CalDav);
            // The password field is emptied once the account is accepted.
            QVERIFY(run->window.passwordField()->text().isEmpty());
            QCOMPARE(run->window.collectionBox()->count(), 2);
            QCOMPARE(run->window.collectionBox()->itemText(1), u"家"_s);
            // Only the collection with a colour gets an icon.
            QVERIFY(!run->window.collectionBox()->itemIcon(0).isNull());
            QVERIFY(run->window.collectionBox()->itemIcon(1).isNull());
            QVERIFY(!run->window.removeAccountButton()->isHidden());

            run->window.collectionBox()->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the test emits it as a user's choice
            // would.
            emit run->window.collectionBox()->activated(1);
            QCOMPARE(configuredCalDavAccount(m_settings).collection, QUrl(u"https://dav.example.org/alice/home/"_s));
            // One accountChanged came from connecting and this one from choosing the collection.
            QCOMPARE(account.count(), 2);
            // None of the stored values may contain the typed password.
            for (const QVariant &value : std::as_const(m_settings.values))
                QVERIFY(!value.toString().contains(u"pw"_s));
        }
        const auto run = start();
        QVERIFY(run->window.calDavButton()->isChecked());
        QCOMPARE(run->window.addressField()->text(), u"https://dav.example.org/"_s);
        QCOMPARE(run->window.userField()->text(), u"alice"_s);
        QVERIFY(run->window.passwordField()->text().isEmpty());
        QCOMPARE(run->window.collectionBox()->currentText(), u"家"_s);

        // Back to this computer and to the server again: the account is kept meanwhile.
        QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
        // Switching away and back keeps the account, so CalDAV can be chosen again without
        // connecting; each switch emits one remindersPlaceChanged.
        run->window.thisComputerButton()->click();
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::ThisComputer);
        QVERIFY(run->window.calDavForm()->isHidden());
        run->window.calDavButton()->click();
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::CalDav);
        QCOMPARE(moved.count(), 2);

        // Removing the account goes back to this computer and clears the stored collection name.
        run->window.removeAccountButton()->click();
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QVERIFY(m_settings.readString(CalDavSetup::collectionNameKey).isEmpty());
        // Removing the password from the keychain happens later, so both checks wait for it.
        QTRY_VERIFY(m_keychain->removals > 0);
        QTRY_VERIFY(m_keychain->items.isEmpty());
    }

    void firstOpening()
    {
        const auto run = start();
        QCOMPARE(run->window.windowTitle(), u"設定"_s);
        QVERIFY(run->window.loginStartBox()->isChecked());
        QVERIFY(run->window.soundBox()->isChecked());
        QVERIFY(run->window.notificationsBox()->isChecked());
        QVERIFY(run->window.thisComputerButton()->isChecked());
        // The folder label shows its not-chosen text while no folder is stored.
        QCOMPARE(run->window.folderLabel()->text(), u"未選択"_s);
        QVERIFY(run->window.problemLabel()->isHidden());
    }

    // Each click is stored at once, and the next run reads it back. この端末 keeps the
    // folder chosen before, for ほかのフォルダ to go back to without asking again.
    void changesApplyAtOnceAndLast()
    {
        const QString folder = m_home.path() + u"/calendars"_s;
        QVERIFY(QDir().mkpath(folder));
        // The dialog will answer with this folder.
        m_answer = folder;
        {
            const auto run = start();
            QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
            run->window.loginStartBox()->click();
            // The login start follows the box at once, without an apply step.
            QCOMPARE(m_loginStart.on, false);
            run->window.soundBox()->click();
            QCOMPARE(m_settings.readBool(focusEndSoundKey, true), false);
            run->window.notificationsBox()->click();
            QCOMPARE(m_settings.readBool(reminderNotificationsKey, true), false);
            run->window.folderButton()->click();
            // With no folder stored yet, the dialog opens on the home folder.
            QCOMPARE(run->starts, QStringList{m_home.path()});
            QCOMPARE(configuredRemindersFolder(m_settings), folder);
            QCOMPARE(moved.count(), 1);
        }
        // A fresh window over the same settings stands in for the next run.
        const auto run = start();
        QVERIFY(!run->window.loginStartBox()->isChecked());
        QVERIFY(!run->window.soundBox()->isChecked());
        QVERIFY(!run->window.notificationsBox()->isChecked());
        QVERIFY(run->window.folderButton()->isChecked());
        QCOMPARE(run->window.folderLabel()->text(), folder);

        // The dialog opens on the folder in use; back to this computer.
        QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
        // An empty answer cancels the dialog, so the folder in use stays chosen and no signal is
        // emitted.
        m_answer.clear();
        run->window.chooseFolderButton()->click();
        QCOMPARE(run->starts, QStringList{folder});
        QVERIFY(run->window.folderButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        run->window.thisComputerButton()->click();
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::ThisComputer);
        QCOMPARE(moved.count(), 1);
        // Two windows are open over the same settings here; the new one reads the place this
        // computer's button just stored.
        const auto reopened = start();
        QVERIFY(reopened->window.thisComputerButton()->isChecked());
        // The folder chosen before is still shown while this computer is in use.
        QCOMPARE(reopened->window.folderLabel()->text(), folder);
        reopened->window.folderButton()->click();
        // The remembered folder is used again without opening the dialog.
        QVERIFY(reopened->starts.isEmpty());
        QCOMPARE(configuredRemindersPlace(m_settings), RemindersPlace::Folder);
        QCOMPARE(configuredRemindersFolder(m_settings), folder);
    }

    // Choosing another folder and then cancelling the dialog changes nothing.
    void cancelledChoiceKeepsThisComputer()
    {
        const auto run = start();
        QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
        // No folder is stored, so the click opens the dialog. m_answer is empty after init, so the
        // dialog is cancelled.
        run->window.folderButton()->click();
        QCOMPARE(run->starts.size(), 1);
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        // Cancelling writes no folder key at all.
        QVERIFY(!m_settings.values.contains(remindersFolderKey));
    }

    // The address a server moves us to waits in the field: 接続 again goes there.
    void aProposedAddressFillsTheForm()
    {
        const auto run = start();
        run->window.calDavButton()->click();
        run->window.addressField()->setText(u"dav.example.org"_s);
        run->window.userField()->setText(u"alice"_s);
        run->window.passwordField()->setText(u"pw"_s);
        run->window.connectButton()->click();
        const QUrl elsewhere(u"https://caldav.example.net/dav/"_s);
        // The move comes with an empty reason and the proposed address.
        m_server.answer(CalDavFailure{CalDavFailureKind::OtherServer, {}, elsewhere});
        // Checked without waiting: the address field is expected to change as soon as the answer
        // arrives.
        QCOMPARE(run->window.addressField()->text(), elsewhere.toString());
        QVERIFY(run->window.calDavStatusLabel()->text().contains(u"に移動するよう求められました"_s));
        run->window.connectButton()->click();
        // The second request goes to the proposed address, not to the one typed first.
        QCOMPARE(m_server.requests.last().address, elsewhere.toString());
    }

    // Return in the form connects and leaves the window open; elsewhere it closes it.
    void returnInTheFormConnects()
    {
        const auto run = start();
        // Shown so that key presses reach the widgets and visibility can be checked.
        run->window.show();
        run->window.calDavButton()->click();
        run->window.addressField()->setText(u"https://dav.example.org/"_s);
        run->window.userField()->setText(u"alice"_s);
        run->window.passwordField()->setText(u"pw"_s);
        // Return in the password field sends exactly one request.
        QTest::keyClick(run->window.passwordField(), Qt::Key_Return);
        QCOMPARE(m_server.requests.size(), 1);
        QVERIFY(run->window.isVisible());
        // Return on a widget outside the form is expected to close the window.
        QTest::keyClick(run->window.soundBox(), Qt::Key_Return);
        QVERIFY(!run->window.isVisible());
    }

    void onlyAnExistingFolderHoldsReminders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing") << u"/no/such/folder"_s;
        QTest::newRow("a file") << u"file"_s;
        QTest::newRow("the top of the file system") << u"/"_s;
        // This relative name is a real folder under the current directory set below, yet it is
        // still refused.
        QTest::newRow("relative") << u"calendars"_s;
    }
    void onlyAnExistingFolderHoldsReminders()
    {
        QFETCH(QString, folder);
        QVERIFY(writeAll(m_home.path() + u"/file"_s, "x"));
        QVERIFY(QDir().mkpath(m_home.path() + u"/calendars"_s));
        // Makes the relative row name an existing folder.
        QDir::setCurrent(m_home.path());
        if (folder == u"file")
            folder = m_home.path() + u"/file"_s;
        m_answer = folder;
        const auto run = start();
        QSignalSpy moved(&run->model, &SettingsModel::remindersPlaceChanged);
        run->window.folderButton()->click();
        QVERIFY(!run->window.problemLabel()->isHidden());
        // The message must name the folder as the dialog returned it.
        QVERIFY2(run->window.problemLabel()->text().contains(folder), qPrintable(run->window.problemLabel()->text()));
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        // A refused folder stores nothing.
        QCOMPARE(configuredRemindersFolder(m_settings), QString());
    }

    // Messages longer than a line wrap, and the window grows to show them whole.
    void longMessagesShowWhole_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("the server's refusal under the form") << true;
        QTest::newRow("a refused folder") << false;
    }
    void longMessagesShowWhole()
    {
        QFETCH(bool, server);
        // A path far longer than one line. Only the folder row opens the dialog; the server row
        // ignores this answer.
        m_answer = u"/共有フォルダ/家族みんなのカレンダー/二〇二六年の予定と仕事のリマインダー"_s;
        const auto run = start();
        run->window.show();
        QLabel *label = server ? run->window.calDavStatusLabel() : run->window.problemLabel();
        if (server) {
            run->window.calDavButton()->click();
            run->window.addressField()->setText(u"https://dav.example.org/"_s);
            run->window.userField()->setText(u"alice"_s);
            run->window.passwordField()->setText(u"wrong"_s);
            run->window.connectButton()->click();
            m_server.answer(CalDavFailure{
                CalDavFailureKind::Unauthorized, u"サーバーがユーザー名かパスワードを受け付けませんでした（401）"_s});
            // Waits for the server's reason to reach the status label.
            QTRY_VERIFY(label->text().endsWith(u"（401）"_s));
        } else {
            run->window.folderButton()->click();
            QVERIFY(label->text().contains(m_answer));
        }
        // Retries because the window grows only after the layout runs; an empty hiddenText is what
        // the test waits for.
        QTRY_COMPARE(hiddenText(label), QString());
    }

    // An entry that cannot be written: said so, and the box shows what holds.
    void failedLoginStartIsReported()
    {
        // A non-empty failure makes changing the login start fail with this reason.
        m_loginStart.failure = u"読み取り専用のファイルシステム"_s;
        const auto run = start();
        run->window.loginStartBox()->click();
        // The box stays checked, showing the login start that actually holds, not the click.
        QVERIFY(run->window.loginStartBox()->isChecked());
        QCOMPARE(run->window.problemLabel()->text(),
            u"ログイン時の起動を変更できませんでした（読み取り専用のファイルシステム）"_s);
        QVERIFY(!run->window.problemLabel()->isHidden());

        m_loginStart.failure.clear();
        run->window.loginStartBox()->click();
        // With the failure cleared, the same click succeeds and the problem line is hidden again.
        QVERIFY(!run->window.loginStartBox()->isChecked());
        QVERIFY(run->window.problemLabel()->isHidden());
    }
};

// Widgets need a full QApplication, unlike the two GUI-less tests.
QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
