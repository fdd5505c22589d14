#pragma once

#include "platform/keychain.h"

namespace zaz {

// The operating system's keychain through QtKeychain: the Secret Service (or KWallet) on
// Linux, the Keychain on macOS. Status codes are QKeychain::Error values. Each call waits
// for its job, which runs on a thread of its own, without turning the caller's event loop:
// nothing queued or timed on the caller's thread runs during a call. A job that hangs
// gives up after a minute as a failure.
class SystemKeychain : public Keychain {
public:
    Result read(const QString &service, const QString &account) override;
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;

    // Whether a keychain service can answer at all (on Linux: a session bus with a
    // Secret Service or KWallet on it, running or activatable).
    static bool serviceReachable();
};

} // namespace zaz
