// Runs on a private D-Bus session with its own GNOME keyring (see with-keyring) and a fake
// KDE wallet daemon of the test's own. Users of earlier versions on KDE have their key
// in an entry QtKeychain wrote into the wallet: it must still be found, and QtKeychain
// must read what is written now.
#include "fake_kwallet_daemon.h"
#include "qtkeychain_testing.h"

#include "platform/keychain/desktop_keychain.h"
#include "platform/keychain/kwallet/kwallet_keychain.h"
#include "platform/keychain/system_keychain_status.h"
#include "platform/keychain_factory.h"

#include <QtTest>

using namespace zaz;
using namespace zaz::testing;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;
using Entry = FakeKWalletDaemon::Entry;

// Lets std::optional<DesktopKeychain> be a QTest data column, including the empty "none" row.
Q_DECLARE_METATYPE(std::optional<DesktopKeychain>)

namespace {

// Sets an environment variable for the scope.
class ScopedEnvironment {
public:
    // The old value is read before the new one is set, so the destructor can put it back; qgetenv
    // gives an empty array for an unset variable, so such a variable comes back set to empty.
    ScopedEnvironment(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { qputenv(m_name, m_old); }
    // Copies are deleted so only one object restores the variable.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char *m_name;
    QByteArray m_old;
};

} // namespace

// Tests the wallet keychain against one FakeKWalletDaemon shared by all slots, reset between tests
// by cleanup.
class TestKWalletKeychain : public QObject {
    Q_OBJECT
private slots:
    // Skips the whole class when no session bus is set.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus with a keyring: run through tests/platform/with-keyring");
        // QtKeychain picks its store once, by the desktop: the wallet of Plasma 5.
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        // Both variables are set before the daemon and the first keychain exist, and stay for the
        // run unless a ScopedEnvironment changes them for a while.
        qputenv("KDE_SESSION_VERSION", "5");
        m_daemon = std::make_unique<FakeKWalletDaemon>();
        // The daemon must be on the bus before anything is tested.
        QVERIFY(KWalletKeychain::serviceReachable());
    }
    // Destroys the daemon before the application ends.
    void cleanupTestCase() { m_daemon.reset(); }
    // Runs after every slot, so a refusing daemon or a held opening from one test cannot hold up
    // the next.
    void cleanup()
    {
        m_daemon->setRefusing(false);
        m_daemon->release();
    }

    void readsWhatQtKeychainWrote_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("secret");
        // Binary and text secrets become different entry types in the wallet, so both paths are
        // read.
        QTest::newRow("binary") << true << binaryKey();
        QTest::newRow("text") << false << QByteArray("a pässword");
    }
    void readsWhatQtKeychainWrote()
    {
        QFETCH(bool, binary);
        QFETCH(QByteArray, secret);
        // A distinct service per row, since the daemon keeps entries across rows and tests.
        const QString service = binary ? u"test.zaz.binary"_s : u"test.zaz.text"_s;
        QCOMPARE(writeWithQtKeychain(service, u"account"_s, secret, binary), QKeychain::NoError);
        // The fake daemon records the entry type QtKeychain wrote: Stream for binary, Password for
        // text.
        QCOMPARE(m_daemon->entry(service, u"account"_s).type,
            binary ? FakeKWalletDaemon::Stream : FakeKWalletDaemon::Password);

        KWalletKeychain keychain;
        const Keychain::Result found = keychain.read(service, u"account"_s);
        QCOMPARE(found.outcome, Outcome::Ok);
        QCOMPARE(found.secret, secret);
        // Lookups must match both account and service.
        QCOMPARE(keychain.read(service, u"another account"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.read(service + u".other"_s, u"account"_s).outcome, Outcome::NotFound);
        QVERIFY(m_daemon->openedBy().contains(service));

        // Replaced whatever its type: QtKeychain reads the new secret.
        QCOMPARE(keychain.add(service, u"account"_s, "replaced").outcome, Outcome::Ok);
        // The error starts at a failure value, so a read that never sets it fails the comparison.
        QKeychain::Error error = QKeychain::OtherError;
        QCOMPARE(readWithQtKeychain(service, u"account"_s, &error), QByteArray("replaced"));
        QCOMPARE(error, QKeychain::NoError);
    }

    void qtKeychainReadsWhatIsWrittenIntoANewFolder()
    {
        KWalletKeychain keychain;
        // A service QtKeychain never wrote, so the keychain has to make its entry from nothing.
        QCOMPARE(keychain.add(u"test.zaz.new"_s, u"account"_s, binaryKey()).outcome, Outcome::Ok);
        QKeychain::Error error = QKeychain::OtherError;
        QCOMPARE(readWithQtKeychain(u"test.zaz.new"_s, u"account"_s, &error), binaryKey());
        QCOMPARE(error, QKeychain::NoError);
    }

    void removesAndRemovingNothingIsFine()
    {
        KWalletKeychain keychain;
        QCOMPARE(keychain.add(u"test.zaz.removed"_s, u"account"_s, "k").outcome, Outcome::Ok);
        QCOMPARE(keychain.remove(u"test.zaz.removed"_s, u"account"_s).outcome, Outcome::Ok);
        QCOMPARE(keychain.read(u"test.zaz.removed"_s, u"account"_s).outcome, Outcome::NotFound);
        // Removing what is already gone is still Ok.
        QCOMPARE(keychain.remove(u"test.zaz.removed"_s, u"account"_s).outcome, Outcome::Ok);
        // Starts at NoError, so EntryNotFound must really be set by the read.
        QKeychain::Error error = QKeychain::NoError;
        readWithQtKeychain(u"test.zaz.removed"_s, u"account"_s, &error);
        QCOMPARE(error, QKeychain::EntryNotFound);
    }

    // What the wallet answers is not taken on trust, nor a refusal taken for "not found"
    // (which would make a new key over the user's data).
    void refusalsAndStrangeEntriesFail_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<int>("status");
        // A refusing wallet gives the Locked status, not NotFound.
        QTest::newRow("wallet refused") << true << Entry{FakeKWalletDaemon::Stream, "k"}
                                        << int(SystemKeychainStatus::Locked);
        // A stream of 100 * 1024 = 102400 bytes is turned down with the Other status.
        QTest::newRow("oversized secret") << false << Entry{FakeKWalletDaemon::Stream, QByteArray(100 * 1024, 'x')}
                                          << int(SystemKeychainStatus::Other);
        QTest::newRow("map entry") << false << Entry{FakeKWalletDaemon::Map, "k"} << int(SystemKeychainStatus::Other);
    }
    void refusalsAndStrangeEntriesFail()
    {
        QFETCH(bool, refusing);
        QFETCH(Entry, entry);
        QFETCH(int, status);
        // The entry and the refusal are set before the keychain is made.
        m_daemon->setEntry(u"test.zaz.strange"_s, u"account"_s, entry);
        m_daemon->setRefusing(refusing);
        KWalletKeychain keychain;
        const Keychain::Result read = keychain.read(u"test.zaz.strange"_s, u"account"_s);
        QCOMPARE(read.outcome, Outcome::Failed);
        QCOMPARE(read.status, status);
        // Every failure carries words as well as a status.
        QVERIFY(!read.detail.isEmpty());
    }

    // A wallet asking for its password: the call gives up after the wait, and the late
    // answer is told on the caller's thread.
    void aWalletThatDoesNotAnswerGivesNoAnswerThenTellsOfTheLateOne()
    {
        m_daemon->setEntry(u"test.zaz.late"_s, u"account"_s, {FakeKWalletDaemon::Stream, "k"});
        // The daemon holds its opening, as a wallet waiting for its password would.
        m_daemon->holdOpening();
        KWalletKeychain keychain;
        // 200 ms keeps the test short; the read gives up after this wait.
        keychain.setAnswerWait(std::chrono::milliseconds(200));
        int lateAnswers = 0;
        keychain.setLateAnswerHandler([&] { ++lateAnswers; });
        // Giving up reads as NoAnswer, neither Failed nor NotFound.
        QCOMPARE(keychain.read(u"test.zaz.late"_s, u"account"_s).outcome, Outcome::NoAnswer);
        // The handler is not called while the answer is still held.
        QCOMPARE(lateAnswers, 0);
        m_daemon->release();
        // QTRY_COMPARE spins the event loop, so the late answer is told on this thread.
        QTRY_COMPARE(lateAnswers, 1);
        // Once the wallet has answered, a new read gets the key.
        const Keychain::Result read = keychain.read(u"test.zaz.late"_s, u"account"_s);
        QCOMPARE(read.outcome, Outcome::Ok);
        QCOMPARE(read.secret, QByteArray("k"));
    }

    void choosesTheServiceByDesktop_data()
    {
        QTest::addColumn<bool>("kde");
        QTest::addColumn<bool>("kwallet");
        QTest::addColumn<bool>("secretService");
        QTest::addColumn<std::optional<DesktopKeychain>>("expected");
        const auto wallet = std::optional(DesktopKeychain::KWallet);
        const auto secrets = std::optional(DesktopKeychain::SecretService);
        // On KDE the wallet is preferred and the Secret Service used only without it; elsewhere
        // the Secret Service is preferred and the wallet used only when alone; with neither, the
        // result is empty.
        QTest::newRow("KDE, both") << true << true << true << wallet;
        QTest::newRow("KDE, no wallet") << true << false << true << secrets;
        QTest::newRow("elsewhere, both") << false << true << true << secrets;
        QTest::newRow("elsewhere, wallet only") << false << true << false << wallet;
        QTest::newRow("none") << true << false << false << std::optional<DesktopKeychain>();
    }
    void choosesTheServiceByDesktop()
    {
        QFETCH(bool, kde);
        QFETCH(bool, kwallet);
        QFETCH(bool, secretService);
        QFETCH(std::optional<DesktopKeychain>, expected);
        QCOMPARE(chooseDesktopKeychain(kde, kwallet, secretService), expected);
    }

    void recognisesTheKdeDesktop_data()
    {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("kde");
        QTest::newRow("KDE") << QByteArray("KDE") << QByteArray() << true;
        // XDG_CURRENT_DESKTOP may be a colon list; KDE anywhere in it counts.
        QTest::newRow("in a list") << QByteArray("X-Test:KDE") << QByteArray() << true;
        // A desktop that is set and not KDE wins over a "kde" session name.
        QTest::newRow("GNOME") << QByteArray("GNOME") << QByteArray("kde") << false;
        // Only with no desktop named is DESKTOP_SESSION consulted.
        QTest::newRow("by session") << QByteArray() << QByteArray("kde") << true;
        QTest::newRow("nothing") << QByteArray() << QByteArray() << false;
    }
    void recognisesTheKdeDesktop()
    {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(QByteArray, session);
        QFETCH(bool, kde);
        // Both variables are restored at the end of the row, so the KDE value from initTestCase
        // returns for later tests.
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", currentDesktop);
        const ScopedEnvironment desktopSession("DESKTOP_SESSION", session);
        QCOMPARE(isKdeDesktop(), kde);
    }

    // With the wallet and a Secret Service both on the bus, the key goes where QtKeychain
    // put it on that desktop.
    void theFactoryPutsTheKeyWhereTheDesktopKeepsIt_data()
    {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<bool>("inTheWallet");
        QTest::newRow("KDE") << QByteArray("KDE") << true;
        QTest::newRow("GNOME") << QByteArray("GNOME") << false;
    }
    void theFactoryPutsTheKeyWhereTheDesktopKeepsIt()
    {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(bool, inTheWallet);
        // Only the desktop changes per row; KDE_SESSION_VERSION stays 5.
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", currentDesktop);
        // A fresh folder per row, so no earlier backend record steers the factory.
        QTemporaryDir folder;
        // The service name carries the desktop, as in test.zaz.factory.KDE, so rows never share an
        // entry.
        const QString service = u"test.zaz.factory."_s + QString::fromLatin1(currentDesktop);
        QCOMPARE(createKeychain(folder.path())->add(service, u"account"_s, "k").outcome, Outcome::Ok);
        // Only the KDE row writes into the wallet; an entry the daemon does not hold reads as an
        // empty value.
        QCOMPARE(m_daemon->entry(service, u"account"_s).value, inTheWallet ? QByteArray("k") : QByteArray());
        // Read back by a later run, wherever it went.
        QCOMPARE(createKeychain(folder.path())->read(service, u"account"_s).secret, QByteArray("k"));
    }

private:
    // Created in initTestCase and shared by every slot.
    std::unique_ptr<FakeKWalletDaemon> m_daemon;
};

// Runs with only a QCoreApplication, whose event loop carries the bus traffic.
QTEST_GUILESS_MAIN(TestKWalletKeychain)
#include "test_kwallet_keychain.moc"
