// Runs on a private D-Bus session with a keyring of its own (see with-keyring): unlocked,
// or locked for the cases that say so.
#include "platform/keychain/qtkeychain/system_keychain.h"

#include <QtTest>

using namespace zaz;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;

class TestSystemKeychain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus with a keyring: run through tests/platform/with-keyring");
        QVERIFY(SystemKeychain::serviceReachable());
    }

    void storesAndReadsBinarySecrets()
    {
        SystemKeychain keychain;
        const QString service = u"test.zaz.keychain"_s;
        const Keychain::Result absent = keychain.read(service, u"account"_s);
        QCOMPARE(absent.outcome, Outcome::NotFound);
        QVERIFY(absent.status != 0);

        QByteArray secret(32, '\0');
        for (int i = 0; i < secret.size(); ++i)
            secret[i] = char(255 - i * 7);
        QCOMPARE(keychain.add(service, u"account"_s, secret).outcome, Outcome::Ok);
        const Keychain::Result found = keychain.read(service, u"account"_s);
        QCOMPARE(found.outcome, Outcome::Ok);
        QCOMPARE(found.secret, secret);
        QCOMPARE(keychain.read(service, u"other account"_s).outcome, Outcome::NotFound);

        QCOMPARE(keychain.add(service, u"account"_s, "replaced").outcome, Outcome::Ok);
        QCOMPARE(keychain.read(service, u"account"_s).secret, QByteArray("replaced"));
        QCOMPARE(keychain.remove(service, u"account"_s).outcome, Outcome::Ok);
        QCOMPARE(keychain.read(service, u"account"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.remove(service, u"account"_s).outcome, Outcome::Ok);
    }

    // A call answers before anything queued on the caller's thread runs: a report posted
    // by the store during one save must not arrive in the middle of the next one.
    void callsLeaveTheCallersEventLoopAlone_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("add") << true;
    }
    void callsLeaveTheCallersEventLoopAlone()
    {
        QFETCH(bool, write);
        SystemKeychain keychain;
        bool queuedRan = false;
        bool timerRan = false;
        QMetaObject::invokeMethod(
            this, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        const QString service = u"test.zaz.reentry"_s;
        if (write)
            keychain.add(service, u"account"_s, "secret");
        else
            keychain.read(service, u"account"_s);
        QVERIFY(!queuedRan);
        QVERIFY(!timerRan);
        QTRY_VERIFY(queuedRan && timerRan);
    }
};

QTEST_GUILESS_MAIN(TestSystemKeychain)
#include "test_system_keychain.moc"
