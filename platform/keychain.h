#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace zaz {

// The user's secret store: one generic secret per service and account, readable only
// by the same user. Back-ends live in keychain/; createKeychain() picks one.
class Keychain {
public:
    enum class Outcome {
        Ok,       // read: the secret was found; add: it was stored; remove: none is left
        NotFound, // read only: no item answered (a locked store can answer this too)
        NoAnswer, // the service did not answer within the wait; the call goes on without us
        Failed,   // anything else; `status` holds the back-end's own code
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        int status = 0;
        QByteArray secret;   // the secret read; empty otherwise
        QString detail = {}; // a failure's explanation for the user, when the back-end has one
    };

    virtual ~Keychain() = default;

    // Looks up the secret stored under service and account.
    virtual Result read(const QString &service, const QString &account) = 0;
    // Stores a secret under service and account, replacing the one stored there before.
    virtual Result add(const QString &service, const QString &account, const QByteArray &secret) = 0;
    // Deletes the secret stored under service and account; Ok also when there was none.
    virtual Result remove(const QString &service, const QString &account) = 0;

    // How long later calls wait for a service that answers late (a locked keyring asking
    // for its password, a hung daemon) before they give NoAnswer. Back-ends that always
    // answer at once need neither this nor the handler.
    virtual void setAnswerWait(std::chrono::milliseconds) { }
    // Run on the thread of the calls whenever a call that gave NoAnswer ends after all, so
    // that what waited for it can be tried again.
    virtual void setLateAnswerHandler(std::function<void()>) { }

    // Looks the secret up as read() does, without waiting for the service: `done` gets the
    // answer later, from the event loop of the calling thread, however long the service
    // takes, and never once `receiver` is gone. Back-ends that always answer at once read
    // now and deliver later.
    virtual void readLater(
        const QString &service, const QString &account, QObject *receiver, std::function<void(Result)> done)
    {
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), result = read(service, account)] { done(result); },
            Qt::QueuedConnection);
    }
    // Calls waiting for the service give NoAnswer at once, and so do later ones: for a
    // program on its way out, which waits for nobody.
    virtual void abandonCalls() { }
};

} // namespace zaz
