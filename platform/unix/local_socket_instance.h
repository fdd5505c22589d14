#pragma once

#include "platform/exclusive_lock.h"
#include "platform/single_instance.h"

#include <chrono>
#include <optional>

class QObject;
class QSocketNotifier;

namespace zaz {

// The session is an exclusive lock on "instance.lock" in `folder`, held for the whole
// run, so a crash never leaves it taken. Its holder listens on the local socket
// "instance.socket" beside it; a later start connects there, sends "activate" and ends.
// The folder must be the user's own, 0700; both ends check that the other runs as the
// same user.
class LocalSocketInstance : public SingleInstance {
public:
    explicit LocalSocketInstance(QString folder);
    ~LocalSocketInstance() override;

    Claim claim() override;
    void serve(std::function<void()> activate, TimeSource &time) override;
    QString error() const override { return m_error; }

    // How long a later start tries to reach the running program, and waits for its answer.
    static constexpr int connectWaitMs = 3000;
    static constexpr int answerWaitMs = 2000;
    // How long the running program listens to a start that says nothing, and how many
    // starts it listens to at once; more wait in the system's queue.
    static constexpr std::chrono::milliseconds silentClientWait{2000};
    static constexpr int maxClients = 16;
    // How long accepting rests after the system refused a connection for want of file
    // descriptors or memory, which passes.
    static constexpr std::chrono::milliseconds acceptRest{200};

private:
    class Client;
    enum class Reached { HandedOver, OtherUser, NoOne, Failed };

    Claim handOver();
    Reached reachRunningProgram();
    bool listen();
    void acceptClients();

    QString m_folder;
    QString m_error;
    // Declared first, released last: the socket file goes before the lock does, so it
    // never removes the socket of a program started after this one.
    std::optional<ExclusiveLock> m_lock;
    int m_listening = -1;
    // Parent of the clients being heard; they go first, as they count themselves out.
    std::unique_ptr<QObject> m_clientsParent;
    std::unique_ptr<QSocketNotifier> m_acceptable;
    std::unique_ptr<Timer> m_acceptRest;
    std::function<void()> m_activate;
    TimeSource *m_time = nullptr;
    int m_clients = 0;
};

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(int socket);

} // namespace zaz
