#pragma once

#include "platform/keychain.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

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
    Keychain::Result run(std::function<Keychain::Result()> conversation);

    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }
    void setLateAnswerHandler(std::function<void()> handler) { m_lateAnswer = std::move(handler); }

private:
    void forgetEndedConversations();

    std::chrono::milliseconds m_answerWait = std::chrono::minutes(1);
    std::function<void()> m_lateAnswer;
    std::vector<std::unique_ptr<QThread>> m_conversations;
};

// A keychain back-end whose calls each hold their conversation with the service on a
// thread of their own; the wait and the late-answer handler are the threads'.
class ConversationKeychain : public Keychain {
public:
    void setAnswerWait(std::chrono::milliseconds wait) override { m_threads.setAnswerWait(wait); }
    void setLateAnswerHandler(std::function<void()> handler) override
    {
        m_threads.setLateAnswerHandler(std::move(handler));
    }

protected:
    ConversationThreads m_threads;
};

} // namespace zaz
