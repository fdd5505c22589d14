#include "platform/keychain/conversation_threads.h"

#include "platform/keychain/system_keychain_status.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace zaz {

namespace {

// What a caller and its conversation share: the answer, or that the caller stopped
// waiting for it and how to tell it of a late one.
struct PendingAnswer {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Keychain::Result> result;
    std::function<void()> lateAnswer; // set once the caller has stopped waiting
};

Keychain::Result unanswered()
{
    return {Keychain::Outcome::NoAnswer, int(SystemKeychainStatus::Other), {},
        QStringLiteral("キーチェーンが応答しません。")};
}

} // namespace

ConversationThreads::ConversationThreads() = default;

ConversationThreads::~ConversationThreads()
{
    for (const std::unique_ptr<QThread> &thread : m_conversations) {
        thread->requestInterruption();
        thread->quit();
    }
    for (const std::unique_ptr<QThread> &thread : m_conversations)
        thread->wait();
}

Keychain::Result ConversationThreads::run(std::function<Keychain::Result()> conversation)
{
    forgetEndedConversations();
    auto pending = std::make_shared<PendingAnswer>();
    QCoreApplication *application = QCoreApplication::instance();
    QObject *caller = application && QThread::currentThread() == application->thread() ? application : nullptr;
    std::unique_ptr<QThread> thread(QThread::create([conversation = std::move(conversation), pending, caller] {
        Keychain::Result result = conversation();
        const std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        pending->done.notify_all();
        if (pending->lateAnswer && caller && !QThread::currentThread()->isInterruptionRequested())
            QMetaObject::invokeMethod(caller, pending->lateAnswer, Qt::QueuedConnection);
    }));
    thread->setObjectName(QStringLiteral("keychain"));
    thread->start();
    m_conversations.push_back(std::move(thread));

    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait_for(lock, m_answerWait, [&] { return pending->result.has_value(); })) {
        pending->lateAnswer = m_lateAnswer ? m_lateAnswer : [] {};
        return unanswered();
    }
    return *pending->result;
}

void ConversationThreads::forgetEndedConversations()
{
    std::erase_if(m_conversations, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
}

} // namespace zaz
