#pragma once

#include "platform/keychain.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QThread;

namespace zaz {

// Runs each call of a keychain back-end on a thread of its own, made for that call and
// gone when its conversation with the service ends, so nothing runs while the program
// rests. The caller simply waits, without turning its event loop: nothing queued or
// timed on the caller's thread runs during a call. A call waits a minute at most by
// default; a conversation still going then goes on, and its end is told to the
// late-answer handler when the caller is the application's main thread.
class ConversationThreads {
public:
    ConversationThreads();
    // Stops the conversations still going and waits for their threads.
    ~ConversationThreads();
    ConversationThreads(const ConversationThreads &) = delete;
    ConversationThreads &operator=(const ConversationThreads &) = delete;

    // Runs the conversation on a new thread and waits for its result, or gives NoAnswer.
    // Callable from any one thread at a time; abandon() from another.
    Keychain::Result run(std::function<Keychain::Result()> conversation);
    // Runs the conversation on a new thread without waiting: its result goes to `done`
    // later on the calling thread, unless `receiver` is gone or the threads are stopped.
    void start(
        std::function<Keychain::Result()> conversation, QObject *receiver, std::function<void(Keychain::Result)> done);
    // The calls waiting in run() give NoAnswer at once, and so do later ones.
    void abandon();

    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }
    void setLateAnswerHandler(std::function<void()> handler) { m_lateAnswer = std::move(handler); }

private:
    struct Pending;
    struct Waits;

    void startThread(std::function<void()> body);
    void forgetEndedConversations();

    std::chrono::milliseconds m_answerWait = std::chrono::minutes(1);
    std::function<void()> m_lateAnswer;
    std::vector<std::unique_ptr<QThread>> m_conversations;
    // The calls waiting in run(), which abandon() reaches from another thread.
    std::unique_ptr<Waits> m_waits;
    // Lives on the thread the threads were made on, where start() delivers its answers.
    std::unique_ptr<QObject> m_home;
};

// A keychain back-end whose calls each hold their conversation with the service on a
// thread of their own; the wait and the late-answer handler are the threads'.
class ConversationKeychain : public Keychain {
public:
    Result read(const QString &service, const QString &account) final
    {
        return m_threads.run(readConversation(service, account));
    }
    void readLater(
        const QString &service, const QString &account, QObject *receiver, std::function<void(Result)> done) final
    {
        m_threads.start(readConversation(service, account), receiver, std::move(done));
    }
    void setAnswerWait(std::chrono::milliseconds wait) override { m_threads.setAnswerWait(wait); }
    void setLateAnswerHandler(std::function<void()> handler) override
    {
        m_threads.setLateAnswerHandler(std::move(handler));
    }
    void abandonCalls() override { m_threads.abandon(); }

protected:
    // The conversation that reads an item, run on a thread of its own.
    virtual std::function<Result()> readConversation(const QString &service, const QString &account) const = 0;

    ConversationThreads m_threads;
};

} // namespace zaz
