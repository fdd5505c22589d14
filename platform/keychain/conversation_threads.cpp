/*
 * Runs each keychain conversation on a thread of its own. run() and its thread share a Pending:
 * the thread stores the result under its mutex, and the caller waits on its condition variable
 * until the answer comes, it is abandoned, or the wait runs out. Waits keeps weak pointers to
 * every Pending still in run(), so abandon() can wake them from another thread. The destructor
 * asks all threads to stop and then waits for each of them.
 */
#include "platform/keychain/conversation_threads.h"

#include "platform/keychain/system_keychain_status.h"
#include "platform/store_reply.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace zaz {

// What a caller and its conversation share: the answer, or that the caller stopped
// waiting for it and how to tell it of a late one.
struct ConversationThreads::Pending {
    // Guards result, abandoned and lateAnswer. Caller and thread take it in turn, so a late answer
    // is either seen before the caller gives up or finds lateAnswer already set.
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Keychain::Result> result;
    bool abandoned = false;
    std::function<void()> lateAnswer; // set once the caller has stopped waiting
};

struct ConversationThreads::Waits {
    std::mutex mutex;
    bool abandoned = false;
    // Weak pointers, so a Pending lives only as long as its caller or its thread holds it. Expired
    // entries are pruned in run().
    std::vector<std::weak_ptr<Pending>> pending;
};

namespace {

Keychain::Result unanswered()
{
    // A NoAnswer result with an empty secret and a message for the user.
    return {Keychain::Outcome::NoAnswer, int(SystemKeychainStatus::Other), {},
        QStringLiteral("キーチェーンが応答しません。")};
}

} // namespace

// m_home is made on the constructing thread, which is where start() delivers its replies.
ConversationThreads::ConversationThreads() : m_waits(std::make_unique<Waits>()), m_home(std::make_unique<QObject>())
{
}

ConversationThreads::~ConversationThreads()
{
    for (const std::unique_ptr<QThread> &thread : m_conversations) {
        // Every thread is told to stop before any is waited for, so none of them posts an answer
        // while the others are being joined.
        thread->requestInterruption();
        thread->quit();
    }
    for (const std::unique_ptr<QThread> &thread : m_conversations)
        thread->wait();
}

void ConversationThreads::startThread(std::function<void()> body)
{
    // Finished threads are dropped only here, when the next one starts.
    forgetEndedConversations();
    std::unique_ptr<QThread> thread(QThread::create(std::move(body)));
    thread->setObjectName(QStringLiteral("keychain"));
    thread->start();
    m_conversations.push_back(std::move(thread));
}

Keychain::Result ConversationThreads::run(std::function<Keychain::Result()> conversation)
{
    // Shared with the thread, which may outlive this call once the wait runs out.
    auto pending = std::make_shared<Pending>();
    {
        const std::lock_guard lock(m_waits->mutex);
        // Once abandoned, no thread is started at all.
        if (m_waits->abandoned)
            return unanswered();
        std::erase_if(m_waits->pending, [](const std::weak_ptr<Pending> &waiting) { return waiting.expired(); });
        m_waits->pending.push_back(pending);
    }
    QCoreApplication *application = QCoreApplication::instance();
    // Late answers can be posted only to the application object, so a caller on any other thread
    // gets no late-answer call.
    QObject *caller = application && QThread::currentThread() == application->thread() ? application : nullptr;
    startThread([conversation = std::move(conversation), pending, caller] {
        Keychain::Result result = conversation();
        const std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        pending->done.notify_all();
        // Posts only when the caller has stopped waiting and the destructor has not asked the
        // thread to stop.
        if (pending->lateAnswer && caller && !QThread::currentThread()->isInterruptionRequested())
            QMetaObject::invokeMethod(caller, pending->lateAnswer, Qt::QueuedConnection);
    });

    std::unique_lock lock(pending->mutex);
    // The predicate covers spurious wake-ups: the wait ends with a result, with abandonment, or
    // after m_answerWait, which is one minute by default.
    pending->done.wait_for(lock, m_answerWait, [&] { return pending->result.has_value() || pending->abandoned; });
    if (!pending->result) {
        // Set under the lock the thread takes after it stores its result, so the thread sees it.
        // After abandonment, or with no handler set, a do-nothing function is posted instead.
        pending->lateAnswer = m_lateAnswer && !pending->abandoned ? m_lateAnswer : [] {};
        return unanswered();
    }
    return *pending->result;
}

void ConversationThreads::start(
    std::function<Keychain::Result()> conversation, QObject *receiver, std::function<void(Keychain::Result)> done)
{
    StoreReply<Keychain::Result> reply(m_home.get(), receiver, std::move(done));
    // mutable lets the reply be moved into send(), which it needs since send() takes the reply by
    // rvalue.
    startThread([conversation = std::move(conversation), reply]() mutable {
        Keychain::Result result = conversation();
        // Stopped: the threads' owner, and the place the answer goes to, are going away.
        if (!QThread::currentThread()->isInterruptionRequested())
            std::move(reply).send(std::move(result));
    });
}

void ConversationThreads::abandon()
{
    // The Waits lock is held throughout, so no run() can register between the flag being set and
    // the waiters being woken.
    const std::lock_guard lock(m_waits->mutex);
    m_waits->abandoned = true;
    for (const std::weak_ptr<Pending> &waiting : m_waits->pending) {
        if (const std::shared_ptr<Pending> pending = waiting.lock()) {
            // Waits is locked before Pending here, and run() and the threads never hold both at
            // once, so the two locks cannot deadlock.
            const std::lock_guard pendingLock(pending->mutex);
            pending->abandoned = true;
            pending->done.notify_all();
        }
    }
}

void ConversationThreads::forgetEndedConversations()
{
    // Deleting a QThread is allowed only once it has finished, so threads still running stay in
    // the list.
    std::erase_if(m_conversations, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
}

} // namespace zaz
