// The CalDAV account as the settings window edits it, over a settings file in a scratch
// folder, an in-memory keychain and a discovery that answers what the test says.

#include "platform/keychain_worker.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "reminders/reminders_store_factory.h"
#include "settings/caldav_setup.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/memory_settings.h"
#include "tests/support/scripted_discovery.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;

namespace {

const QString password = u"s3cret-pässword"_s;

QList<CalDavCollection> twoCollections()
{
    return {{QUrl(u"https://dav.example.org/u/alice/work/"_s), u"仕事"_s, QColor(u"#ff8800"_s)},
        {QUrl(u"https://dav.example.org/u/alice/home/"_s), u"家"_s, QColor()}};
}

} // namespace

Q_DECLARE_METATYPE(CalDavDiscoveryResult)

class TestCalDavSetup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SystemSettingsStore> m_settings;
    DummyKeychain *m_keychain = nullptr;
    std::unique_ptr<KeychainWorker> m_worker;
    ScriptedDiscovery m_server;
    std::unique_ptr<CalDavSetup> m_setup;

    QString settingsFile() const { return m_dir->filePath(u"assistant.conf"_s); }
    QByteArray storedPassword(const QString &item) const
    {
        return m_keychain->items.value({calDavPasswordService(), item});
    }
    // Waits for the keychain's answers that are on their way.
    void settle()
    {
        bool done = false;
        m_worker->read(u"-"_s, u"-"_s, this, [&](const Keychain::Result &) { done = true; });
        QTRY_VERIFY(done);
    }
    void connectAlice(const QString &typed = password)
    {
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, typed));
        QTRY_COMPARE(m_server.requests.size(), 1);
        m_server.answer(twoCollections());
        settle();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SystemSettingsStore>(settingsFile());
        auto keychain = std::make_unique<DummyKeychain>();
        m_keychain = keychain.get();
        m_worker = std::make_unique<KeychainWorker>(std::move(keychain));
        m_server = {};
        m_setup = std::make_unique<CalDavSetup>(*m_settings, *m_worker, m_server.discover());
    }

    void cleanup()
    {
        m_setup.reset();
        m_worker.reset();
    }

    // Credentials never cross a network in the clear; nothing is asked of a server then.
    void refusesAddressesBeforeAskingTheServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("problem");
        const QString plainHttp =
            u"http:// で接続できるのはこのコンピューター上のサーバーだけです。https:// のアドレスを入力してください"_s;
        QTest::newRow("empty") << u"  "_s << u"alice"_s << u"サーバーのアドレスを入力してください"_s;
        QTest::newRow("plain http over the network") << u"http://dav.example.org/"_s << u"alice"_s << plainHttp;
        QTest::newRow("plain http to a LAN address") << u"http://192.168.1.5:5232"_s << u"alice"_s << plainHttp;
        QTest::newRow("credentials in the address")
            << u"https://alice:pw@dav.example.org/"_s << u"alice"_s
            << u"「https://alice:pw@dav.example.org/」はサーバーのアドレスとして使えません"_s;
        QTest::newRow("no user name") << u"https://dav.example.org/"_s << QString()
                                      << u"ユーザー名を入力してください"_s;
        QTest::newRow("plain http on loopback") << u"http://127.0.0.1:5232/"_s << u"alice"_s << QString();
        QTest::newRow("localhost") << u"http://localhost:5232"_s << u"alice"_s << QString();
        QTest::newRow("IPv6 loopback") << u"http://[::1]:5232/"_s << u"alice"_s << QString();
        QTest::newRow("bare host is https") << u"dav.example.org/dav"_s << u"alice"_s << QString();
    }
    void refusesAddressesBeforeAskingTheServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, problem);
        QCOMPARE(m_setup->connectAccount(address, user, password), problem.isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(m_server.requests.size(), 1);
            QVERIFY(!m_setup->statusIsProblem());
            return;
        }
        QCOMPARE(m_setup->status(), problem);
        QVERIFY(m_setup->statusIsProblem());
        QVERIFY(m_server.requests.isEmpty());
        QVERIFY(m_keychain->items.isEmpty());
    }

    // Once the server accepts: the account is stored and chosen, the password is in the
    // keychain under its own item, and not one byte of it is in the settings file.
    void acceptedAccountIsStoredWithThePasswordInTheKeychain()
    {
        QSignalSpy changed(m_setup.get(), &CalDavSetup::accountChanged);
        connectAlice();
        QCOMPARE(m_server.requests.first().password, password);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(configuredRemindersPlace(*m_settings), RemindersPlace::CalDav);
        const CalDavAccount account = configuredCalDavAccount(*m_settings);
        QCOMPARE(account.address, u"dav.example.org"_s);
        QCOMPARE(account.userName, u"alice"_s);
        QCOMPARE(account.collection, twoCollections().first().url);
        QCOMPARE(storedPassword(u"alice@dav.example.org"_s), password.toUtf8());
        QCOMPARE(m_setup->collections().size(), 2);
        QCOMPARE(m_setup->status(), u"『dav.example.org』に接続しました。新しいリマインダーの追加先を選べます"_s);

        m_settings.reset();
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("alice"));
        QVERIFY(!bytes.contains(password.toUtf8()));
        QVERIFY(!bytes.contains(QUrl::toPercentEncoding(password)));
        QVERIFY(!bytes.contains("s3cret"));

        // The next run reads the account back.
        m_settings = std::make_unique<SystemSettingsStore>(settingsFile());
        QVERIFY(hasCalDavAccount(*m_settings));
        QCOMPARE(configuredCalDavAccount(*m_settings).collection, twoCollections().first().url);
    }

    // A refusal, an unreachable server or an account without to-do collections: the reason
    // in the status line, and nothing stored anywhere. An address typed without a scheme
    // was tried with https, which the status tells when the connection failed.
    void failedConnectionStoresNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<CalDavDiscoveryResult>("answer");
        QTest::addColumn<QString>("status");
        const CalDavDiscoveryResult unreachable(
            CalDavFailure{CalDavFailureKind::Unreachable, u"SSL handshake failed"_s});
        QTest::newRow("wrong password") << u"dav.example.org"_s
                                        << CalDavDiscoveryResult(CalDavFailure{
                                               CalDavFailureKind::Unauthorized, u"認証に失敗しました (401)"_s})
                                        << u"『dav.example.org』に接続できませんでした：認証に失敗しました (401)"_s;
        QTest::newRow("unreachable, no reason")
            << u"https://dav.example.org"_s << CalDavDiscoveryResult(CalDavFailure{CalDavFailureKind::Unreachable, {}})
            << u"『dav.example.org』に接続できませんでした"_s;
        QTest::newRow("unreachable, https typed")
            << u"https://dav.example.org:5232"_s << unreachable
            << u"『dav.example.org』に接続できませんでした：SSL handshake failed"_s;
        QTest::newRow("unreachable, https assumed")
            << u"dav.example.org:5232"_s << unreachable
            << u"『dav.example.org』に接続できませんでした：SSL handshake failed（https:// で試しました）"_s;
        QTest::newRow("timed out, https assumed")
            << u"dav.example.org"_s << CalDavDiscoveryResult(CalDavFailure{CalDavFailureKind::Timeout, u"時間切れ"_s})
            << u"『dav.example.org』に接続できませんでした：時間切れ（https:// で試しました）"_s;
        QTest::newRow("no to-do collections")
            << u"dav.example.org"_s << CalDavDiscoveryResult(QList<CalDavCollection>())
            << u"『dav.example.org』にはToDoを入れられるカレンダーがありません"_s;
    }
    void failedConnectionStoresNothing()
    {
        QFETCH(QString, address);
        QFETCH(CalDavDiscoveryResult, answer);
        QFETCH(QString, status);
        QSignalSpy changed(m_setup.get(), &CalDavSetup::accountChanged);
        QVERIFY(m_setup->connectAccount(address, u"alice"_s, password));
        QVERIFY(m_setup->busy());
        m_server.answer(answer);
        settle();
        QCOMPARE(m_setup->status(), status);
        QVERIFY(m_setup->statusIsProblem());
        QVERIFY(!m_setup->busy());
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_keychain->items.isEmpty());
        QVERIFY(!hasCalDavAccount(*m_settings));
        QCOMPARE(configuredRemindersPlace(*m_settings), RemindersPlace::Folder);
    }

    // A server that sends us to another server is not followed: the new address is
    // offered, nothing is stored, and it becomes the account's only once the user
    // connects to it.
    void aMoveToAnotherServerWaitsForTheUser()
    {
        const QUrl elsewhere(u"https://caldav.example.net/dav/"_s);
        QSignalSpy proposed(m_setup.get(), &CalDavSetup::moveProposed);
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, password));
        m_server.answer(CalDavFailure{CalDavFailureKind::OtherServer, u"転送"_s, elsewhere});
        settle();
        QCOMPARE(proposed.count(), 1);
        QCOMPARE(proposed.first().first().toString(), elsewhere.toString());
        QVERIFY(m_setup->status().startsWith(u"『caldav.example.net』に移動するよう求められました"_s));
        QVERIFY(m_setup->status().contains(elsewhere.toString()));
        QVERIFY(!m_setup->busy());
        QCOMPARE(m_server.requests.size(), 1);
        QVERIFY(m_keychain->items.isEmpty());
        QVERIFY(!hasCalDavAccount(*m_settings));

        QVERIFY(m_setup->connectAccount(elsewhere.toString(), u"alice"_s, password));
        QCOMPARE(m_server.requests.last().address, elsewhere.toString());
        m_server.answer(QList<CalDavCollection>{{elsewhere, u"仕事"_s, QColor()}});
        settle();
        QCOMPARE(configuredCalDavAccount(*m_settings).address, elsewhere.toString());
        QCOMPARE(storedPassword(u"alice@caldav.example.net"_s), password.toUtf8());
    }

    // A keychain that refuses the password leaves the reminders where they were.
    void passwordNotKeptMeansNoSwitch()
    {
        m_keychain->locked = true;
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, password));
        m_server.answer(twoCollections());
        settle();
        QVERIFY(m_setup->status().startsWith(u"パスワードをキーチェーンに保存できませんでした"_s));
        QCOMPARE(configuredRemindersPlace(*m_settings), RemindersPlace::Folder);
        QVERIFY(!hasCalDavAccount(*m_settings));
    }

    // An empty password field means the one kept for this account; none kept, no request.
    void emptyPasswordUsesTheKeptOne()
    {
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, QString()));
        settle();
        QCOMPARE(m_setup->status(), u"パスワードを入力してください"_s);
        QVERIFY(m_server.requests.isEmpty());

        connectAlice();
        m_server.requests.clear();
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, QString()));
        QTRY_COMPARE(m_server.requests.size(), 1);
        QCOMPARE(m_server.requests.first().password, password);
    }

    // The account's collection chosen before stays chosen when the server still has it;
    // choosing another tells that the store is to be made again.
    void collectionChoiceIsKept()
    {
        connectAlice();
        QSignalSpy changed(m_setup.get(), &CalDavSetup::accountChanged);
        m_setup->chooseCollection(1);
        QCOMPARE(m_setup->chosenCollection(), twoCollections().at(1).url);
        QCOMPARE(changed.count(), 1);
        m_setup->chooseCollection(1);
        m_setup->chooseCollection(7);
        QCOMPARE(changed.count(), 1);

        m_server.requests.clear();
        connectAlice();
        QCOMPARE(m_setup->chosenCollection(), twoCollections().at(1).url);
    }

    // Another account replaces the first: the first one's password leaves the keychain.
    // Removing the account takes its password too, and the reminders go back to this
    // computer.
    void passwordLeavesWithItsAccount()
    {
        connectAlice();
        m_keychain->items.insert({u"other service"_s, u"alice@dav.example.org"_s}, "kept");
        QVERIFY(m_setup->connectAccount(u"https://dav.example.org:8443/"_s, u"bob"_s, u"bobs"_s));
        QTRY_COMPARE(m_server.requests.size(), 2);
        m_server.answer(twoCollections());
        settle();
        QTRY_VERIFY(!m_keychain->items.contains({calDavPasswordService(), u"alice@dav.example.org"_s}));
        QCOMPARE(storedPassword(u"bob@dav.example.org:8443"_s), QByteArray("bobs"));

        QSignalSpy changed(m_setup.get(), &CalDavSetup::accountChanged);
        m_setup->removeAccount();
        settle();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_keychain->items.contains({calDavPasswordService(), u"bob@dav.example.org:8443"_s}));
        QCOMPARE(m_keychain->items.value({u"other service"_s, u"alice@dav.example.org"_s}), QByteArray("kept"));
        QVERIFY(!hasCalDavAccount(*m_settings));
        QCOMPARE(configuredRemindersPlace(*m_settings), RemindersPlace::ThisComputer);
        QCOMPARE(m_setup->status(), u"アカウントを削除しました"_s);
    }

    // The first account's password stays while the settings file cannot take the second:
    // the file still names the first, for the next start.
    void firstPasswordStaysUntilTheSecondIsKept()
    {
        MemorySettings settings;
        CalDavSetup setup(settings, *m_worker, m_server.discover());
        QVERIFY(setup.connectAccount(u"dav.example.org"_s, u"alice"_s, password));
        m_server.answer(twoCollections());
        settle();
        settings.keeps = false;
        QVERIFY(setup.connectAccount(u"https://dav.example.org:8443/"_s, u"bob"_s, u"bobs"_s));
        m_server.answer(twoCollections());
        settle();
        settle();
        QCOMPARE(storedPassword(u"alice@dav.example.org"_s), password.toUtf8());
        QCOMPARE(storedPassword(u"bob@dav.example.org:8443"_s), QByteArray("bobs"));
        QVERIFY(setup.statusIsProblem());
        QVERIFY2(setup.status().contains(u"設定ファイルに保存できませんでした"_s), qPrintable(setup.status()));
    }

    // The answer to a connection given up for a newer one changes nothing.
    void lateAnswerOfAnEarlierConnectionIsDropped()
    {
        QVERIFY(m_setup->connectAccount(u"old.example.org"_s, u"alice"_s, password));
        CalDavDiscovery::Done first = std::exchange(m_server.pending, {});
        QVERIFY(m_setup->connectAccount(u"dav.example.org"_s, u"alice"_s, password));
        first(twoCollections());
        settle();
        QVERIFY(m_keychain->items.isEmpty());
        QVERIFY(m_setup->busy());
        m_server.answer(twoCollections());
        settle();
        QCOMPARE(configuredCalDavAccount(*m_settings).address, u"dav.example.org"_s);
    }
};

QTEST_GUILESS_MAIN(TestCalDavSetup)
#include "test_caldav_setup.moc"
