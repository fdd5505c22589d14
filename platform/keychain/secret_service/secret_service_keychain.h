#pragma once

#include "platform/keychain.h"
#include "platform/keychain/conversation_threads.h"

namespace zaz {

// The desktop's keychain through the Secret Service on the session bus. Status codes are
// SystemKeychainStatus values. Each call holds its conversation with the service on a
// thread of its own (see ConversationThreads).
class SecretServiceKeychain : public ConversationKeychain {
public:
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;

    // Whether a Secret Service can answer at all: a session bus with one on it, running
    // or activatable.
    static bool serviceReachable();

protected:
    std::function<Result()> readConversation(const QString &service, const QString &account) const override;
};

} // namespace zaz
