// Runs on a private D-Bus session with an unlocked keyring of its own (see with-keyring).
// Users of earlier versions have their key in an item QtKeychain wrote: it must still be
// found, and QtKeychain must read what is written now.
#include "platform/keychain/secret_service/secret_service_keychain.h"
#include "qtkeychain_testing.h"

#include <QtTest>

using namespace zaz;
using namespace zaz::testing;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;

class TestQtKeychainInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus with a keyring: run through tests/platform/with-keyring");
    }

    void readsWhatQtKeychainWrote_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("binary") << true << binaryKey();
        QTest::newRow("text") << false << QByteArray("a password");
    }
    void readsWhatQtKeychainWrote()
    {
        QFETCH(bool, binary);
        QFETCH(QByteArray, secret);
        const QString service = binary ? u"test.zaz.binary"_s : u"test.zaz.text"_s;
        QCOMPARE(writeWithQtKeychain(service, u"account"_s, secret, binary), QKeychain::NoError);

        SecretServiceKeychain keychain;
        const Keychain::Result found = keychain.read(service, u"account"_s);
        QCOMPARE(found.outcome, Outcome::Ok);
        QCOMPARE(found.secret, secret);
        QCOMPARE(keychain.read(service, u"another account"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.read(service + u".other"_s, u"account"_s).outcome, Outcome::NotFound);

        // Replaced, not added beside it: QtKeychain reads the new secret.
        QCOMPARE(keychain.add(service, u"account"_s, "replaced").outcome, Outcome::Ok);
        QKeychain::Error error = QKeychain::OtherError;
        QCOMPARE(readWithQtKeychain(service, u"account"_s, &error), QByteArray("replaced"));
        QCOMPARE(error, QKeychain::NoError);
    }

    void qtKeychainReadsWhatIsWritten()
    {
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.add(u"test.zaz.ours"_s, u"account"_s, binaryKey()).outcome, Outcome::Ok);
        QKeychain::Error error = QKeychain::OtherError;
        QCOMPARE(readWithQtKeychain(u"test.zaz.ours"_s, u"account"_s, &error), binaryKey());
        QCOMPARE(error, QKeychain::NoError);

        QCOMPARE(keychain.remove(u"test.zaz.ours"_s, u"account"_s).outcome, Outcome::Ok);
        readWithQtKeychain(u"test.zaz.ours"_s, u"account"_s, &error);
        QCOMPARE(error, QKeychain::EntryNotFound);
    }
};

QTEST_GUILESS_MAIN(TestQtKeychainInterop)
#include "test_qtkeychain_interop.moc"
