// Runs on a private D-Bus session with a keyring of its own (see with-keyring): unlocked,
// or locked for the cases that say so.
#include "platform/keychain/secret_service/secret_service_client.h"
#include "platform/keychain/secret_service/secret_service_keychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include <csignal>

using namespace zaz;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;

namespace {

int threadCount()
{
    return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool keyringIsLocked()
{
    return qEnvironmentVariable("ZAZ_KEYRING_UNLOCK").isEmpty();
}

// Holds the keyring daemon stopped, as a hung service, until it is let go.
class HungService {
public:
    HungService()
    {
        const auto owner = QDBusConnection::sessionBus().interface()->servicePid(u"org.freedesktop.secrets"_s);
        m_pid = owner.isValid() ? pid_t(owner.value()) : 0;
        if (m_pid > 0)
            ::kill(m_pid, SIGSTOP);
    }
    ~HungService() { release(); }
    bool holds() const { return m_pid > 0; }
    void release()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

} // namespace

class TestSystemKeychain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus with a keyring: run through tests/platform/with-keyring");
        QVERIFY(SecretServiceKeychain::serviceReachable());
    }

    void storesAndReadsBinarySecrets()
    {
        SecretServiceKeychain keychain;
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

    // Leaves an item in the keyring, which the locked run then looks for.
    void removesOnlyItsOwnItem()
    {
        if (keyringIsLocked())
            QSKIP("needs an unlocked keyring");
        SecretServiceKeychain keychain;
        const QString service = u"test.zaz.remove"_s;
        QCOMPARE(keychain.add(service, u"account"_s, "gone").outcome, Outcome::Ok);
        QCOMPARE(keychain.add(service, u"other"_s, "kept").outcome, Outcome::Ok);
        QCOMPARE(keychain.remove(service, u"account"_s).outcome, Outcome::Ok);
        QCOMPARE(keychain.read(service, u"account"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.read(service, u"other"_s).secret, QByteArray("kept"));
    }

    // Nothing of a call stays behind once it has answered: the program rests on fewer threads.
    void leavesNoThreadBehind()
    {
        // A thread of an earlier test's call may still be ending: it may only go, not stay.
        const int before = threadCount();
        {
            SecretServiceKeychain keychain;
            keychain.read(u"test.zaz.threads"_s, u"account"_s);
            QTRY_VERIFY(threadCount() <= before);
            keychain.read(u"test.zaz.threads"_s, u"account"_s);
        }
        QTRY_VERIFY(threadCount() <= before);
    }

    // A locked keyring with nobody to unlock it keeps its items' secrets (here the one the
    // unlocked run left): reading one says that the keyring is locked, not that the item
    // is missing, and new items are refused the same way.
    void lockedKeyringSaysSo()
    {
        if (!keyringIsLocked())
            QSKIP("needs a locked keyring");
        SecretServiceKeychain keychain;
        QCOMPARE(keychain.read(u"test.zaz.remove"_s, u"absent"_s).outcome, Outcome::NotFound);
        const Keychain::Result read = keychain.read(u"test.zaz.remove"_s, u"other"_s);
        const Keychain::Result added = keychain.add(u"test.zaz.remove"_s, u"other"_s, "secret");
        for (const Keychain::Result &result : {read, added}) {
            QCOMPARE(result.outcome, Outcome::Failed);
            QCOMPARE(result.status, int(SystemKeychainStatus::Locked));
            QVERIFY2(result.detail.contains(u"ロックされています"_s), qPrintable(result.detail));
        }
    }

    // A service that does not answer within the wait gives NoAnswer at once; when it
    // answers after all, the late-answer handler runs on the caller's thread, and the next
    // call is answered.
    void hungServiceAnswersLate_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("add") << true;
    }
    void hungServiceAnswersLate()
    {
        if (keyringIsLocked())
            QSKIP("needs an unlocked keyring");
        QFETCH(bool, write);
        SecretServiceKeychain keychain;
        const QString service = u"test.zaz.late"_s;
        QCOMPARE(keychain.add(service, u"account"_s, "secret").outcome, Outcome::Ok);
        keychain.setAnswerWait(std::chrono::milliseconds(300));
        QThread *lateOn = nullptr;
        keychain.setLateAnswerHandler([&lateOn] { lateOn = QThread::currentThread(); });

        HungService hung;
        QVERIFY(hung.holds());
        QElapsedTimer waited;
        waited.start();
        const Keychain::Result result =
            write ? keychain.add(service, u"account"_s, "secret") : keychain.read(service, u"account"_s);
        QCOMPARE(result.outcome, Outcome::NoAnswer);
        QVERIFY(waited.elapsed() < 3000);
        QTest::qWait(100);
        QVERIFY(!lateOn);
        hung.release();
        QTRY_COMPARE(lateOn, QThread::currentThread());
        keychain.setAnswerWait(std::chrono::seconds(10));
        QCOMPARE(keychain.read(service, u"account"_s).secret, QByteArray("secret"));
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
        SecretServiceKeychain keychain;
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
