// The program itself, started as the session starts it: a CalDAV account connects at every
// launch, a crash leaves the account's password in no core dump, and a keychain that never
// answers holds neither the launch nor quitting up.

#include "base/app_identity.h"
#include "companion/companion_clock.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"
#include "platform/user_folders.h"
#include "reminders/reminders_store_factory.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace zaz;

#if defined(__SANITIZE_ADDRESS__)
#define ZAZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAZ_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZAZ_ADDRESS_SANITIZER
#define ZAZ_ADDRESS_SANITIZER 0
#endif

namespace {

constexpr bool builtWithAddressSanitizer = ZAZ_ADDRESS_SANITIZER;

const QByteArray password = "pw-kept-out-of-dumps-5d21c7";

QString settingsFile()
{
    return *configHome() + u"/zaz/assistant.conf"_s;
}

// The program started in the test's home, without a session bus (the keychain is then the
// key file) and without a display of its own.
class Program {
public:
    explicit Program(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
        const QString &folder = QDir::tempPath(), const QString &path = QStringLiteral(ZAZ_PROGRAM),
        const QStringList &arguments = {})
    {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
            environment.remove(name);
        if (!environment.contains(u"ZAZ_TEST_BUS"_s))
            environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        // As after `ulimit -c unlimited` in the shell that starts it.
        m_process.setChildProcessModifier([] {
            const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        });
        m_process.start(path, arguments);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess &process() { return m_process; }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

private:
    QProcess m_process;
};

// A server account whose password is in the key file, as the settings window leaves it.
void setUpAccount(const QUrl &server, bool greetedToday)
{
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.clear();
        settings.setValue(u"remindersPlace"_s, u"caldav"_s);
        settings.setValue(u"caldavAddress"_s, server.toString());
        settings.setValue(u"caldavUser"_s, u"me"_s);
        settings.setValue(u"caldavCollection"_s, server.resolved(QUrl(u"/me/tasks/"_s)).toString());
        if (greetedToday)
            settings.setValue(u"companionLastGreetingDay"_s, CompanionClock::dayKey(QDateTime::currentDateTime()));
    }
    const QString folder = *SecureStore::defaultKeychainFolder();
    writeAll(folder + u"/keychain-backend"_s, "key-file");
    const CalDavAccount account{server.toString(), u"me"_s, {}};
    QCOMPARE(KeyFileKeychain(folder + u"/keys"_s)
                 .add(calDavPasswordService(), calDavPasswordAccount(account), password)
                 .outcome,
        Keychain::Outcome::Ok);
}

// Whether the kernel writes core dumps into the crashing process's folder, by the name
// "core" (or "core.PID"), where the test can look.
bool coreDumpsLandInTheFolder()
{
    const QByteArray pattern = readAll(u"/proc/sys/kernel/core_pattern"_s).trimmed();
    return pattern == "core" || pattern == "core.%p";
}

} // namespace

class TestProgramLaunch : public QObject {
    Q_OBJECT

    TemporaryHome m_home;

private slots:
    // The account connects at every launch, whether or not the companion greets (and so is
    // shown) and whether the configuration folder is named by XDG_CONFIG_HOME or not.
    void theAccountConnectsAtEveryLaunch_data()
    {
        QTest::addColumn<bool>("greetedToday");
        QTest::addColumn<bool>("configHomeSet");
        for (const bool greeted : {false, true})
            for (const bool set : {false, true})
                QTest::addRow("greeted %d, XDG_CONFIG_HOME %d", greeted, set) << greeted << set;
    }
    void theAccountConnectsAtEveryLaunch()
    {
        QFETCH(bool, greetedToday);
        QFETCH(bool, configHomeSet);
        FakeHttpServer server([](const FakeHttpServer::Request &) { return FakeHttpServer::answer(503); });
        setUpAccount(server.url(), greetedToday);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!configHomeSet)
            environment.remove(u"XDG_CONFIG_HOME"_s);
        for (int launch = 0; launch < 3; ++launch) {
            const qsizetype before = server.requests().size();
            Program program(environment);
            QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() > before, 10'000);
            program.signal(SIGTERM);
            QVERIFY(program.process().waitForFinished(10'000));
        }
    }

    // A crash after the password was read and sent leaves no core dump that holds it.
    void aCrashLeavesThePasswordInNoCoreDump()
    {
        if (!coreDumpsLandInTheFolder())
            QSKIP("kernel.core_pattern sends core dumps elsewhere");
        if (builtWithAddressSanitizer)
            QSKIP("AddressSanitizer answers SIGSEGV itself and writes no core dump");
        FakeHttpServer server([](const FakeHttpServer::Request &) { return FakeHttpServer::answer(503); });
        setUpAccount(server.url(), true);
        QTemporaryDir folder;
        Program program(QProcessEnvironment::systemEnvironment(), folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 10'000);
        QVERIFY(server.requests().first().headers.value("authorization").contains(("me:" + password).toBase64()));
        program.signal(SIGSEGV);
        QVERIFY(program.process().waitForFinished(10'000));
        QCOMPARE(program.process().exitStatus(), QProcess::CrashExit);
        for (const QString &name : QDir(folder.path()).entryList({u"core*"_s}, QDir::Files)) {
            const QByteArray dump = readAll(folder.filePath(name));
            QVERIFY2(!dump.contains(password) && !dump.contains(("me:" + password).toBase64()),
                qPrintable(u"%1 holds the password"_s.arg(name)));
        }
    }

    // A Secret Service that never answers: the launch goes on without the personal data,
    // SIGTERM ends the program at once, and the data tool says what it waits for.
    void aKeychainThatNeverAnswersHoldsNothingUp()
    {
        QProcess bus;
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (!bus.waitForStarted())
            QSKIP("no dbus-daemon");
        QVERIFY(bus.waitForReadyRead(10'000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        environment.insert(u"ZAZ_TEST_BUS"_s, u"1"_s);
        QProcess service;
        service.setProcessEnvironment(environment);
        service.start(QStringLiteral(ZAZ_SILENT_SECRET_SERVICE));
        QVERIFY(service.waitForReadyRead(10'000));
        QCOMPARE(service.readLine().trimmed(), "ready");

        // A data file whose key is in the system keychain: opening it needs the service.
        const QString data = *SecureStore::defaultFile();
        QDir().mkpath(QFileInfo(data).path());
        writeAll(data, QByteArray(64, 'x'));
        writeAll(*SecureStore::defaultKeychainFolder() + u"/keychain-backend"_s, "system");
        // And a server account, whose password is asked for from the same service.
        setUpAccount(QUrl(u"http://127.0.0.1:9/"_s), true);
        writeAll(*SecureStore::defaultKeychainFolder() + u"/keychain-backend"_s, "system");

        {
            Program program(environment);
            // The launch has asked the keychain for the data key and for the password.
            QByteArray asked;
            QTRY_VERIFY_WITH_TIMEOUT(
                (asked += service.readAllStandardOutput()).count("asked OpenSession") >= 2, 10'000);
            QElapsedTimer quitting;
            quitting.start();
            program.signal(SIGTERM);
            QVERIFY(program.process().waitForFinished(10'000));
            QVERIFY2(quitting.elapsed() < 1000, qPrintable(u"took %1 ms to quit"_s.arg(quitting.elapsed())));
            QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        }
        {
            Program tool(environment, QDir::tempPath(), QStringLiteral(ZAZ_DATA_TOOL), {u"export"_s});
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT(
                (said += tool.process().readAllStandardError()).contains("waiting for the keychain"), 5000);
        }
        service.kill();
        service.waitForFinished();
        bus.kill();
        bus.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestProgramLaunch)
#include "test_program_launch.moc"
