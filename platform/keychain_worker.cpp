/*
 * Queues keychain calls on a single-thread pool and returns each result through StoreReply. Every
 * task holds a shared copy of the keychain, so the keychain outlives this worker while a task is
 * still running.
 */
#include "platform/keychain_worker.h"

#include "platform/store_reply.h"

namespace zaz {

KeychainWorker::KeychainWorker(
    std::unique_ptr<Keychain> keychain, std::chrono::milliseconds answerWait, QObject *parent)
    : QObject(parent), m_keychain(std::move(keychain))
{
    m_keychain->setAnswerWait(answerWait);
    // With one thread, calls run strictly in the order they were queued.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("keychain calls"));
}

KeychainWorker::~KeychainWorker()
{
    // Quitting waits for no keychain: a call hanging in a service gives up at once.
    m_keychain->abandonCalls();
    m_worker.clear();
    m_worker.waitForDone();
}

void KeychainWorker::read(const QString &service, const QString &account, QObject *receiver, Done done)
{
    run([service, account](Keychain &keychain) { return keychain.read(service, account); }, receiver, std::move(done));
}

void KeychainWorker::add(
    const QString &service, const QString &account, const QByteArray &secret, QObject *receiver, Done done)
{
    run([service, account, secret](Keychain &keychain) { return keychain.add(service, account, secret); }, receiver,
        std::move(done));
}

void KeychainWorker::remove(const QString &service, const QString &account, QObject *receiver, Done done)
{
    run([service, account](Keychain &keychain) { return keychain.remove(service, account); }, receiver,
        std::move(done));
}

void KeychainWorker::run(std::function<Keychain::Result(Keychain &keychain)> call, QObject *receiver, Done done)
{
    StoreReply<Keychain::Result> reply(this, receiver, std::move(done));
    m_worker.start(
        [keychain = m_keychain, call = std::move(call), reply]() mutable { std::move(reply).send(call(*keychain)); });
}

} // namespace zaz
