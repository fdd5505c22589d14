#include "platform/unix/local_socket_instance.h"
#include "tests/support/manual_time.h"

#include <QtTest>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One start of the program, as far as the hand-over goes.
class Probe {
public:
    explicit Probe(const QString &folder)
    {
        m_process.start(QStringLiteral(ZAZ_INSTANCE_PROBE), {folder});
        m_process.waitForStarted();
    }
    ~Probe()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The next line it prints.
    QByteArray nextLine(int waitMs = 10'000)
    {
        QDeadlineTimer deadline(waitMs);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        return m_process.readLine().trimmed();
    }
    bool endsAlone() { return m_process.waitForFinished(10'000) && m_process.exitCode() == 0; }
    void crash()
    {
        m_process.kill(); // SIGKILL: nothing is cleaned up
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// The connection a listening socket accepts within a few seconds, or -1.
int acceptOne(int server)
{
    pollfd wait{server, POLLIN, 0};
    return ::poll(&wait, 1, 5000) == 1 ? ::accept(server, nullptr, nullptr) : -1;
}

// A later start's socket, connected to the running program's.
int connectTo(const QString &folder)
{
    const sockaddr_un address = addressOf(folder + u"/instance.socket"_s);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end closed the connection (within a short wait).
bool closedByPeer(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&wait, 1, 1000) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// The running program, in this process, on a clock moved by hand.
struct Serving {
    explicit Serving(const QString &folder) : instance(folder)
    {
        claimed = instance.claim();
        instance.serve([this] { ++activations; }, time);
    }
    // Lets the event loop take up what is waiting for it.
    void turn()
    {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    zaz::ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(12, 0))};
    zaz::LocalSocketInstance instance;
    zaz::SingleInstance::Claim claimed;
    int activations = 0;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->filePath(u"run/app.zaz.test"_s);
    }

    void laterStartsHandOverToTheFirst()
    {
        Probe first(m_folder);
        QCOMPARE(first.nextLine(), QByteArray("first"));
        QCOMPARE(modeOf(m_folder), mode_t(0700));
        for (int start = 0; start < 2; ++start) {
            Probe later(m_folder);
            QCOMPARE(later.nextLine(), QByteArray("handed-over"));
            QVERIFY(later.endsAlone());
            QCOMPARE(first.nextLine(), QByteArray("activated"));
        }
    }

    // The lock goes with the process, and a socket left behind is replaced.
    void aCrashLeavesNothingThatBlocksAStart()
    {
        {
            Probe crashed(m_folder);
            QCOMPARE(crashed.nextLine(), QByteArray("first"));
            crashed.crash();
        }
        QVERIFY(QFileInfo::exists(m_folder + u"/instance.socket"_s));
        Probe next(m_folder);
        QCOMPARE(next.nextLine(), QByteArray("first"));
        Probe later(m_folder);
        QCOMPARE(later.nextLine(), QByteArray("handed-over"));
        QCOMPARE(next.nextLine(), QByteArray("activated"));
    }

    void theFolderMustBeTheUsersAlone()
    {
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::Permissions(0x7755)));
        {
            zaz::LocalSocketInstance mine(m_folder);
            QCOMPARE(mine.claim(), zaz::SingleInstance::Claim::First);
            QCOMPARE(modeOf(m_folder), mode_t(0700)); // the user's own folder is closed
        }
        if (::geteuid() != 0)
            return;
        // Someone else's folder is never used (as root, one is made for the test).
        QCOMPARE(::chown(QFile::encodeName(m_folder).constData(), 65534, 65534), 0);
        zaz::LocalSocketInstance foreign(m_folder);
        QCOMPARE(foreign.claim(), zaz::SingleInstance::Claim::Unavailable);
        QVERIFY(!foreign.error().isEmpty());
    }

    void onlyTheSameUserIsHeard()
    {
        if (::geteuid() != 0)
            QSKIP("connecting as another user needs root");
        // A socket everyone can reach, unlike the program's.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
        const QString path = m_dir->filePath(u"open.socket"_s);
        const sockaddr_un address = addressOf(path);
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(server, 2), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);

        const pid_t child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls here.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        const int stranger = acceptOne(server);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QVERIFY(stranger >= 0);
        QVERIFY(!zaz::peerIsSameUser(stranger));

        const int own = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(::connect(own, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        const int accepted = acceptOne(server);
        QVERIFY(zaz::peerIsSameUser(accepted));
        for (int fd : {stranger, own, accepted, server})
            ::close(fd);
    }

    // A removed lock file lets the next start take a lock of its own; the running
    // program still listens, and is the one handed over to.
    void aRemovedLockFileStillHandsOver()
    {
        Probe first(m_folder);
        QCOMPARE(first.nextLine(), QByteArray("first"));
        QVERIFY(QFile::remove(m_folder + u"/instance.lock"_s));
        Probe later(m_folder);
        QCOMPARE(later.nextLine(), QByteArray("handed-over"));
        QCOMPARE(first.nextLine(), QByteArray("activated"));
    }

    // A start that connects and says nothing is dropped after a short while, so idle
    // connections cannot pile up.
    void silentStartsAreDropped()
    {
        Serving serving(m_folder);
        QCOMPARE(serving.claimed, zaz::SingleInstance::Claim::First);
        const int silent = connectTo(m_folder);
        QVERIFY(silent >= 0);
        serving.turn();
        serving.time.advance(zaz::LocalSocketInstance::silentClientWait - std::chrono::milliseconds(1));
        serving.turn();
        pollfd open{silent, POLLIN, 0};
        QCOMPARE(::poll(&open, 1, 0), 0);
        serving.time.advance(std::chrono::milliseconds(1));
        serving.turn();
        QVERIFY(closedByPeer(silent));
        ::close(silent);
    }

    // Running out of file descriptors refuses a start for the moment, not for good: the
    // running program takes it up once descriptors are free again.
    void servingGoesOnAfterRunningOutOfDescriptors()
    {
        Serving serving(m_folder);
        QCOMPARE(serving.claimed, zaz::SingleInstance::Claim::First);
        const int later = connectTo(m_folder);
        QVERIFY(later >= 0);
        QCOMPARE(::send(later, "activate\n", 9, MSG_NOSIGNAL), ssize_t(9));

        // Every descriptor taken, under a limit low enough to reach.
        rlimit limits{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limits), 0);
        const rlimit low{std::min<rlim_t>(limits.rlim_cur, 1024), limits.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> filler;
        for (int fd; (fd = ::dup(0)) >= 0;)
            filler.push_back(fd);
        QCOMPARE(errno, EMFILE);
        serving.turn();
        QCOMPARE(serving.activations, 0);
        for (int fd : filler)
            ::close(fd);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limits), 0);

        serving.time.advance(zaz::LocalSocketInstance::acceptRest);
        serving.turn();
        QCOMPARE(serving.activations, 1);
        ::close(later);
        // And the next start too.
        const int next = connectTo(m_folder);
        QCOMPARE(::send(next, "activate\n", 9, MSG_NOSIGNAL), ssize_t(9));
        serving.turn();
        QCOMPARE(serving.activations, 2);
        ::close(next);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
