#pragma once

#include "platform/keychain.h"
#include "platform/keychain/conversation_threads.h"

namespace zaz {

// KDE's wallet through its daemon on the session bus. Status codes are
// SystemKeychainStatus values. Each call holds its conversation with the daemon on a
// thread of its own (see ConversationThreads).
class KWalletKeychain : public ConversationKeychain {
public:
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;

    // Whether a wallet daemon can answer at all: a session bus with one on it, running or
    // activatable.
    static bool serviceReachable();

protected:
    std::function<Result()> readConversation(const QString &service, const QString &account) const override;
};

} // namespace zaz
