#include "platform/unix/local_socket_instance.h"

#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zaz {

namespace {

constexpr char request[] = "activate\n";
constexpr char answer[] = "ok\n";
// Longer lines are not a request of ours.
constexpr qint64 maxRequestSize = 64;

QString socketPath(const QString &folder)
{
    return folder + QStringLiteral("/instance.socket");
}

// The folder holds the socket, so it must be the user's own and closed to everyone else.
// One made by this user with looser modes is closed; any other is refused.
bool preparePrivateFolder(const QString &folder, QString *error)
{
    if (!makePrivateFolders(folder, error))
        return false;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    struct stat info { };
    const bool ours =
        ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!ours)
        *error = QStringLiteral("%1 is not a private folder of this user").arg(folder);
    return ours;
}

std::optional<sockaddr_un> socketAddress(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

QString holderName()
{
    return QStringLiteral("process %1").arg(::getpid());
}

// Sends the request on a connected socket and waits a little for the answer: true once
// answered or still waiting (the request is queued for the running program), false
// when the other end closed without answering (it is on its way out).
bool sendRequest(int fd)
{
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != qsizetype(sizeof request - 1))
        return false;
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, LocalSocketInstance::answerWaitMs) <= 0)
        return true;
    char reply[sizeof answer] = {};
    return ::recv(fd, reply, sizeof reply - 1, 0) == qsizetype(sizeof answer - 1) && std::strcmp(reply, answer) == 0;
}

} // namespace

bool peerIsSameUser(int socket)
{
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(socket, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

// One later start on the line: heard until it sends its request, and dropped when it
// stays silent, so that idle connections never pile up.
class LocalSocketInstance::Client : public QObject {
public:
    Client(int fd, LocalSocketInstance &owner)
        : QObject(owner.m_clientsParent.get()),
          m_owner(owner),
          m_fd(fd),
          m_readable(qintptr(fd), QSocketNotifier::Read),
          m_deadline(owner.m_time->oneShotTimer())
    {
        ++m_owner.m_clients;
        connect(&m_readable, &QSocketNotifier::activated, this, [this] { read(); });
        m_deadline->start(silentClientWait, [this] { hangUp(); });
    }
    ~Client() override
    {
        m_readable.setEnabled(false);
        ::close(m_fd);
        --m_owner.m_clients;
    }

private:
    void read()
    {
        char bytes[maxRequestSize + 1];
        const qsizetype got = ::recv(m_fd, bytes, sizeof bytes, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0)
            return hangUp();
        m_received.append(bytes, got);
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0) {
            if (m_received.size() > maxRequestSize)
                hangUp();
            return;
        }
        if (m_received.first(end + 1) == request) {
            // A few bytes on a fresh connection: the socket's buffer takes them at once.
            ::send(m_fd, answer, sizeof answer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            m_owner.m_activate();
        }
        hangUp();
    }

    void hangUp()
    {
        m_readable.setEnabled(false);
        ::shutdown(m_fd, SHUT_RDWR); // the other end hears it now, not when this goes

        m_deadline->cancel();
        deleteLater();
    }

    LocalSocketInstance &m_owner;
    int m_fd;
    QSocketNotifier m_readable;
    std::unique_ptr<Timer> m_deadline;
    QByteArray m_received;
};

LocalSocketInstance::LocalSocketInstance(QString folder) : m_folder(std::move(folder))
{
}

LocalSocketInstance::~LocalSocketInstance()
{
    m_clientsParent.reset();
    m_acceptable.reset();
    if (m_listening >= 0) {
        ::close(m_listening);
        ::unlink(QFile::encodeName(socketPath(m_folder)).constData());
    }
}

SingleInstance::Claim LocalSocketInstance::claim()
{
    if (!preparePrivateFolder(m_folder, &m_error))
        return Claim::Unavailable;
    if (!socketAddress(socketPath(m_folder))) {
        m_error = QStringLiteral("the path %1 is too long for a socket").arg(socketPath(m_folder));
        return Claim::Unavailable;
    }
    return handOver();
}

LocalSocketInstance::Reached LocalSocketInstance::reachRunningProgram()
{
    const sockaddr_un address = *socketAddress(socketPath(m_folder));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return Reached::Failed;
    }
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const bool sameUser = connected && peerIsSameUser(fd);
    const bool sent = sameUser && sendRequest(fd);
    ::close(fd);
    if (sent)
        return Reached::HandedOver;
    if (connected && !sameUser) {
        m_error = QStringLiteral("%1 belongs to another user").arg(socketPath(m_folder));
        return Reached::OtherUser;
    }
    return Reached::NoOne;
}

SingleInstance::Claim LocalSocketInstance::handOver()
{
    const QString lockPath = m_folder + QStringLiteral("/instance.lock");
    // The program that holds the lock may be starting (not listening yet) or ending
    // (gone from the socket but not yet from the lock): until one way is clear, try both.
    const QDeadlineTimer deadline(connectWaitMs);
    for (;;) {
        LockAttempt attempt = ExclusiveLock::tryAcquire(lockPath, holderName());
        if (attempt.outcome == LockAttempt::Outcome::Acquired) {
            // A running program whose lock file was removed still listens: the lock is
            // ours only when nobody answers there.
            if (reachRunningProgram() == Reached::HandedOver)
                return Claim::HandedOver;
            m_error.clear();
            m_lock = std::move(attempt.lock);
            if (!listen())
                m_error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(m_folder), m_error);
            return Claim::First;
        }
        if (attempt.outcome == LockAttempt::Outcome::Failed) {
            m_error = QStringLiteral("cannot lock %1: %2").arg(lockPath, attempt.error);
            return Claim::Unavailable;
        }
        switch (reachRunningProgram()) {
        case Reached::HandedOver:
            return Claim::HandedOver;
        case Reached::OtherUser:
            return Claim::NotAnswered;
        case Reached::Failed:
            return Claim::Unavailable;
        case Reached::NoOne:
            break;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the running program (%1) does not answer").arg(attempt.holder);
            return Claim::NotAnswered;
        }
        QThread::msleep(50);
    }
}

bool LocalSocketInstance::listen()
{
    const QByteArray path = QFile::encodeName(socketPath(m_folder));
    const sockaddr_un address = *socketAddress(socketPath(m_folder));
    // Whatever is there was left by a program that ended without removing it: the lock,
    // now ours, is held by every program listening here.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(fd, 8) == 0) {
        m_listening = fd;
        return true;
    }
    m_error = qt_error_string(errno);
    if (fd >= 0)
        ::close(fd);
    return false;
}

void LocalSocketInstance::serve(std::function<void()> activate, TimeSource &time)
{
    if (m_listening < 0)
        return;
    m_activate = std::move(activate);
    m_time = &time;
    m_clientsParent = std::make_unique<QObject>();
    m_acceptRest = time.oneShotTimer();
    m_acceptable = std::make_unique<QSocketNotifier>(qintptr(m_listening), QSocketNotifier::Read);
    QObject::connect(
        m_acceptable.get(), &QSocketNotifier::activated, m_clientsParent.get(), [this] { acceptClients(); });
}

void LocalSocketInstance::acceptClients()
{
    while (m_clients < maxClients) {
        const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (peerIsSameUser(fd))
                new Client(fd, *this);
            else
                ::close(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        break; // short of descriptors or memory for now
    }
    // The socket stays ready while starts wait in its queue: rest instead of spinning,
    // then take them up again.
    m_acceptable->setEnabled(false);
    m_acceptRest->start(acceptRest, [this] {
        m_acceptable->setEnabled(true);
        acceptClients();
    });
}

std::unique_ptr<SingleInstance> createSingleInstance(const QString &appID)
{
    // Without a runtime folder, a private one in the temporary folder, named by the user.
    const std::optional<QString> runtime = runtimeFolder();
    const QString folder =
        runtime ? *runtime + u'/' + appID : QDir::tempPath() + u'/' + appID + u'-' + QString::number(::geteuid());
    return std::make_unique<LocalSocketInstance>(folder);
}

} // namespace zaz
