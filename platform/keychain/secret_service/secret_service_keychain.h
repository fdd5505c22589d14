#pragma once

#include "platform/keychain.h"

#include <memory>
#include <vector>

class QThread;

namespace zaz {

class SecretServiceClient;

// The desktop's keychain through the Secret Service on the session bus. Status codes are
// SecretServiceStatus values. Each call holds its conversation with the service on a
// thread of its own, made for that call and gone when the conversation ends, so nothing
// runs while the program rests; the caller simply waits, without turning its event loop:
// nothing queued or timed on the caller's thread runs during a call. A call waits a
// minute at most by default; a conversation still going then goes on, and its end is told
// to the late-answer handler when the caller is the application's main thread.
class SecretServiceKeychain : public Keychain {
public:
    SecretServiceKeychain();
    // Stops the conversations still going and waits for their threads.
    ~SecretServiceKeychain() override;

    Result read(const QString &service, const QString &account) override;
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;
    void setAnswerWait(std::chrono::milliseconds wait) override { m_answerWait = wait; }
    void setLateAnswerHandler(std::function<void()> handler) override { m_lateAnswer = std::move(handler); }

    // Whether a Secret Service can answer at all: a session bus with one on it, running
    // or activatable.
    static bool serviceReachable();

private:
    Result converse(std::function<Result(SecretServiceClient &)> conversation);
    void forgetEndedConversations();

    std::chrono::milliseconds m_answerWait = std::chrono::minutes(1);
    std::function<void()> m_lateAnswer;
    std::vector<std::unique_ptr<QThread>> m_conversations;
};

} // namespace zaz
