#pragma once

#include "platform/keychain.h"

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// Runs keychain calls off the UI thread: a call to the keychain waits for its service,
// and a locked keyring asking for its password can take minutes. Calls run one after
// another in the order made, each waiting `answerWait` at most; every answer is delivered
// later on this object's thread to a callback bound to a receiver, and a receiver
// destroyed by then gets nothing. Receivers must live on this object's thread.
class KeychainWorker : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(Keychain::Result result)>;

    explicit KeychainWorker(std::unique_ptr<Keychain> keychain,
        std::chrono::milliseconds answerWait = std::chrono::seconds(30), QObject *parent = nullptr);
    // Stops waiting for the call under way, which gives no answer; later ones are dropped.
    ~KeychainWorker() override;

    void read(const QString &service, const QString &account, QObject *receiver, Done done);
    void add(const QString &service, const QString &account, const QByteArray &secret, QObject *receiver, Done done);
    void remove(const QString &service, const QString &account, QObject *receiver, Done done);

private:
    void run(std::function<Keychain::Result(Keychain &keychain)> call, QObject *receiver, Done done);

    std::shared_ptr<Keychain> m_keychain;
    // One thread, so that calls run in the order they were made.
    QThreadPool m_worker;
};

} // namespace zaz
