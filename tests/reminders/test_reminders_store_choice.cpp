// Which reminders store the settings make: a folder's, or the CalDAV account's with the
// password the keychain gave, by a back-end asked for only then.

#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/network_backend.h"
#include "reminders/reminders_store_factory.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;

namespace {

using Settings = QHash<QString, QString>;

// Settings that choose CalDAV with the given address and user. The collection is always the same
// https URL, and the user defaults to alice.
Settings account(const QString &address, const QString &user = u"alice"_s)
{
    return {{remindersPlaceKey, u"caldav"_s}, {calDavAddressKey, address}, {calDavUserKey, user},
        {calDavCollectionKey, u"https://dav.example.org/alice/todo/"_s}};
}

} // namespace

// Registers CalDavPassword as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(CalDavPassword)

class TestRemindersStoreChoice : public QObject {
    Q_OBJECT

private slots:
    // Columns are the stored settings, what the keychain gave, whether a CalDAV store results, and
    // its expected name and unavailable reason. An empty reason means the store is usable.
    void storeFromTheSettings_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<CalDavPassword>("password");
        QTest::addColumn<bool>("calDav");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("unavailable");

        // The password is present and there is no error message.
        const CalDavPassword known{u"pw"_s, {}};
        const QString servers = u"『dav.example.org』のリマインダー"_s;
        const QString noAccount = u"CalDAVサーバーのアドレスかユーザー名が設定されていません。設定で入力してください"_s;
        QTest::newRow("nothing set") << Settings() << known << false << u"この端末のリマインダー"_s << QString();
        // A folder chosen earlier stays set while the server is used, and the other way round.
        Settings folderWithAccount = account(u"dav.example.org"_s);
        // An empty place key means the store is local, even though the account keys are still set.
        folderWithAccount.insert(remindersPlaceKey, QString());
        QTest::newRow("folder chosen, account kept")
            << folderWithAccount << known << false << u"この端末のリマインダー"_s << QString();
        // The folder chosen before stays set while this computer's own is used.
        const Settings calendars{{remindersFolderKey, u"/srv/sync/calendars"_s}};
        // The name comes from the folder's last path component, "calendars".
        QTest::newRow("folder chosen") << calendars << known << false << u"「calendars」のリマインダー"_s << QString();
        Settings folderKept = calendars;
        folderKept.insert(remindersPlaceKey, u"thisComputer"_s);
        QTest::newRow("this computer, folder kept")
            << folderKept << known << false << u"この端末のリマインダー"_s << QString();
        QTest::newRow("account and password") << account(u"dav.example.org"_s) << known << true << servers << QString();
        // Before the keychain answers, no CalDAV store is made. The store made instead is still
        // named after the server and explains the wait.
        QTest::newRow("password not read yet") << account(u"dav.example.org"_s) << CalDavPassword() << false << servers
                                               << u"キーチェーンからパスワードを読み込んでいます…"_s;
        // The keychain's own message becomes the reason.
        QTest::newRow("no password in the keychain")
            << account(u"dav.example.org"_s) << CalDavPassword{std::nullopt, u"ありません"_s} << false << servers
            << u"ありません"_s;
        QTest::newRow("no user name") << account(u"dav.example.org"_s, QString()) << known << false << servers
                                      << noAccount;
        // Set by hand in the file: plain http to another computer is never used.
        QTest::newRow("plain http over the network")
            << account(u"http://dav.example.org"_s) << known << false << u"CalDAVのリマインダー"_s << noAccount;
        // Plain http is accepted on loopback. The name shows only the host, not the port.
        QTest::newRow("plain http on loopback")
            << account(u"http://127.0.0.1:5232/"_s) << known << true << u"『127.0.0.1』のリマインダー"_s << QString();
    }
    void storeFromTheSettings()
    {
        QFETCH(Settings, settings);
        QFETCH(CalDavPassword, password);
        QFETCH(bool, calDav);
        QFETCH(QString, displayName);
        QFETCH(QString, unavailable);

        QTemporaryDir data;
        MemorySettings store;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            store.setValue(it.key(), it.value());
        ManualTime time(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        int backendAsked = 0;
        // Arguments are the settings, the data folder, an ignored callback, the clock, the
        // password, and a back-end lookup that counts how many times it was called.
        const auto made = createRemindersStore(
            store, data.path(), [](const QString &, auto) {}, time, password,
            [&] {
                ++backendAsked;
                return CalDavBackendLookup{&networkCalDavBackend(), {}};
            });
        // The store made is a CalDAV store exactly when this cast succeeds.
        const auto *server = qobject_cast<const CalDavRemindersStore *>(made.get());
        QCOMPARE(server != nullptr, calDav);
        // Loading the back-end maps HTTP and TLS into the program: only a store that uses it asks.
        QCOMPARE(backendAsked, calDav ? 1 : 0);
        QCOMPARE(made->displayName(), displayName);
        QCOMPARE(made->unavailableReason(), unavailable);
        if (server) {
            QCOMPARE(server->account().userName, u"alice"_s);
            QCOMPARE(server->account().collection, QUrl(u"https://dav.example.org/alice/todo/"_s));
        }
        // The open button shows the server whenever it is chosen, reachable or not.
        const bool chosen = settings.value(remindersPlaceKey) == u"caldav"_s;
        QCOMPARE(remindersWebAddress(store).isValid(),
            chosen && CalDavAccount::normalisedAddress(settings.value(calDavAddressKey)).isValid());
    }

    // When the back-end lookup gives nothing, the store keeps the server's name, shows the
    // lookup's message as the reason, and never leaves NotDetermined.
    void aBackendThatCannotBeHadIsTheReason()
    {
        QTemporaryDir data;
        MemorySettings store;
        const Settings settings = account(u"dav.example.org"_s);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            store.setValue(it.key(), it.value());
        ManualTime time(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        const auto made = createRemindersStore(
            store, data.path(), [](const QString &, auto) {}, time, CalDavPassword{u"pw"_s, {}},
            [] {
                return CalDavBackendLookup{nullptr, u"部品がありません"_s};
            });
        QCOMPARE(made->displayName(), u"『dav.example.org』のリマインダー"_s);
        QCOMPARE(made->unavailableReason(), u"部品がありません"_s);
        QCOMPARE(made->access(), RemindersAccess::NotDetermined);
    }

    // The keychain item is named user@host. An explicit port is kept, as in :8443 and :5232, while
    // the scheme and path are dropped.
    void passwordItemNamesUserAndServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("item");
        QTest::newRow("host") << u"dav.example.org/dav"_s << u"alice@dav.example.org"_s;
        QTest::newRow("host and port") << u"https://dav.example.org:8443/"_s << u"alice@dav.example.org:8443"_s;
        QTest::newRow("loopback") << u"http://127.0.0.1:5232"_s << u"alice@127.0.0.1:5232"_s;
    }
    void passwordItemNamesUserAndServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, item);
        // The account is built from the address and user, with an empty collection.
        QCOMPARE(calDavPasswordAccount({address, u"alice"_s, {}}), item);
    }
};

QTEST_GUILESS_MAIN(TestRemindersStoreChoice)
#include "test_reminders_store_choice.moc"
