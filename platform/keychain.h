#pragma once

#include <QByteArray>
#include <QString>

namespace zaz {

// The user's secret store: one generic secret per service and account, readable only
// by the same user. Back-ends live in keychain/; createKeychain() picks one.
class Keychain {
public:
    enum class Outcome {
        Ok,       // read: the secret was found; add: it was stored
        NotFound, // read only: no item answered (a locked store can answer this too)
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
    // Stores a new secret under service and account.
    virtual Result add(const QString &service, const QString &account, const QByteArray &secret) = 0;
};

} // namespace zaz
