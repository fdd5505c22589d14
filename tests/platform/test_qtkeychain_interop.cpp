// Runs on a private D-Bus session with an unlocked keyring of its own (see with-keyring).
// Users of earlier versions have their key in an item QtKeychain wrote: it must still be
// found, and QtKeychain must read what is written now.
#include "platform/keychain/secret_service/secret_service_keychain.h"

#include <QtTest>
#include <qt6keychain/keychain.h>

using namespace zaz;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;

namespace {

// Runs a QtKeychain job to its end.
void runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    loop.exec();
}

QByteArray binaryKey()
{
    QByteArray key(32, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i * 37 + 11);
    return key;
}

} // namespace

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
        QKeychain::WritePasswordJob write(service);
        write.setKey(u"account"_s);
        if (binary)
            write.setBinaryData(secret);
        else
            write.setTextData(QString::fromUtf8(secret));
        runJob(write);
        QCOMPARE(write.error(), QKeychain::NoError);

        SecretServiceKeychain keychain;
        const Keychain::Result found = keychain.read(service, u"account"_s);
        QCOMPARE(found.outcome, Outcome::Ok);
        QCOMPARE(found.secret, secret);
        QCOMPARE(keychain.read(service, u"another account"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.read(service + u".other"_s, u"account"_s).outcome, Outcome::NotFound);

        // Replaced, not added beside it: QtKeychain reads the new secret.
        QCOMPARE(keychain.add(service, u"account"_s, "replaced").outcome, Outcome::Ok);
        QKeychain::ReadPasswordJob read(service);
        read.setKey(u"account"_s);
        runJob(read);
        QCOMPARE(read.error(), QKeychain::NoError);
        QCOMPARE(read.binaryData(), QByteArray("replaced"));
    }

    void qtKeychainReadsWhatIsWritten()
    {
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.add(u"test.zaz.ours"_s, u"account"_s, binaryKey()).outcome, Outcome::Ok);
        QKeychain::ReadPasswordJob read(u"test.zaz.ours"_s);
        read.setKey(u"account"_s);
        runJob(read);
        QCOMPARE(read.error(), QKeychain::NoError);
        QCOMPARE(read.binaryData(), binaryKey());

        QCOMPARE(keychain.remove(u"test.zaz.ours"_s, u"account"_s).outcome, Outcome::Ok);
        QKeychain::ReadPasswordJob gone(u"test.zaz.ours"_s);
        gone.setKey(u"account"_s);
        runJob(gone);
        QCOMPARE(gone.error(), QKeychain::EntryNotFound);
    }
};

QTEST_GUILESS_MAIN(TestQtKeychainInterop)
#include "test_qtkeychain_interop.moc"
