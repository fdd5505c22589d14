#include "platform/keychain/secret_service/secret_service_keychain.h"

#include "platform/keychain/secret_service/secret_service_client.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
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
    return {Keychain::Outcome::NoAnswer, int(SecretServiceStatus::Other), {},
        QStringLiteral("キーチェーンが応答しません。")};
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain() = default;

SecretServiceKeychain::~SecretServiceKeychain()
{
    for (const std::unique_ptr<QThread> &thread : m_conversations) {
        thread->requestInterruption();
        thread->quit();
    }
    for (const std::unique_ptr<QThread> &thread : m_conversations)
        thread->wait();
}

Keychain::Result SecretServiceKeychain::read(const QString &service, const QString &account)
{
    return converse([service, account](SecretServiceClient &client) { return client.read(service, account); });
}

Keychain::Result SecretServiceKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    return converse(
        [service, account, secret](SecretServiceClient &client) { return client.add(service, account, secret); });
}

Keychain::Result SecretServiceKeychain::remove(const QString &service, const QString &account)
{
    return converse([service, account](SecretServiceClient &client) { return client.remove(service, account); });
}

Keychain::Result SecretServiceKeychain::converse(std::function<Result(SecretServiceClient &)> conversation)
{
    forgetEndedConversations();
    auto pending = std::make_shared<PendingAnswer>();
    QCoreApplication *application = QCoreApplication::instance();
    QObject *caller = application && QThread::currentThread() == application->thread() ? application : nullptr;
    std::unique_ptr<QThread> thread(QThread::create([conversation = std::move(conversation), pending, caller] {
        Result result;
        {
            SecretServiceClient client(QDBusConnection::sessionBus());
            result = conversation(client);
        }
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

void SecretServiceKeychain::forgetEndedConversations()
{
    std::erase_if(m_conversations, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
}

bool SecretServiceKeychain::serviceReachable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return bus.interface()->isServiceRegistered(name).value() ||
        bus.interface()->activatableServiceNames().value().contains(name);
}

} // namespace zaz
