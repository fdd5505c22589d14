#pragma once

#include "platform/exclusive_lock.h"
#include "platform/single_instance.h"

#include <optional>

class QLocalServer;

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
    void serve(std::function<void()> activate) override;
    QString error() const override { return m_error; }

    // How long a later start tries to reach the running program, and waits for its answer.
    static constexpr int connectWaitMs = 3000;
    static constexpr int answerWaitMs = 2000;

private:
    Claim handOver();
    bool listen();

    QString m_folder;
    QString m_error;
    // Declared first, released last: the socket file goes before the lock does, so it
    // never removes the socket of a program started after this one.
    std::optional<ExclusiveLock> m_lock;
    int m_listening = -1;
    std::unique_ptr<QLocalServer> m_server;
};

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(int socket);

} // namespace zaz
