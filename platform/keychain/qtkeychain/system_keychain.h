#pragma once

#include "platform/keychain.h"

namespace zaz {

// The operating system's keychain through QtKeychain: the Secret Service (or KWallet) on
// Linux, the Keychain on macOS. Status codes are QKeychain::Error values. Each call waits
// for its job, which runs on a thread of its own, without turning the caller's event loop:
// nothing queued or timed on the caller's thread runs during a call. A call waits a
// minute at most for its job by default; a job still running then goes on, and its end
// is told to the late-answer handler when the caller is the application's main thread.
class SystemKeychain : public Keychain {
public:
    Result read(const QString &service, const QString &account) override;
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;
    void setAnswerWait(std::chrono::milliseconds wait) override { m_answerWait = wait; }
    void setLateAnswerHandler(std::function<void()> handler) override { m_lateAnswer = std::move(handler); }

    // Whether a keychain service can answer at all (on Linux: a session bus with a
    // Secret Service or KWallet on it, running or activatable).
    static bool serviceReachable();

private:
    std::chrono::milliseconds m_answerWait = std::chrono::minutes(1);
    std::function<void()> m_lateAnswer;
};

} // namespace zaz
