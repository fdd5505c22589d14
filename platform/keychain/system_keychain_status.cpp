/*
 * Turns a SystemKeychainStatus into a Japanese message for the user. NotFound and Other fall
 * through to one generic message. Failures are built as Failed results that carry the numeric
 * status and that message.
 */
#include "platform/keychain/system_keychain_status.h"

namespace zaz {

QString describeSystemKeychainStatus(SystemKeychainStatus status)
{
    switch (status) {
    case SystemKeychainStatus::DeniedByUser:
        return QStringLiteral("キーチェーンの利用が拒否されました。");
    case SystemKeychainStatus::Locked:
        return QStringLiteral("キーチェーンがアクセスを拒否しました（ロックされている可能性があります）。");
    case SystemKeychainStatus::NoService:
        return QStringLiteral("キーチェーンのサービスが見つかりません。");
    case SystemKeychainStatus::NotFound:
    case SystemKeychainStatus::Other:
        break;
    }
    return QStringLiteral("キーチェーンが要求を拒否しました。");
}

Keychain::Result systemKeychainFailure(SystemKeychainStatus status)
{
    // The data part stays empty, and the status number becomes the result's code.
    return {Keychain::Outcome::Failed, int(status), {}, describeSystemKeychainStatus(status)};
}

Keychain::Result lockedKeychainFailure()
{
    return {Keychain::Outcome::Failed, int(SystemKeychainStatus::Locked), {},
        QStringLiteral("キーチェーンがロックされています。ロックを解除してからもう一度お試しください。")};
}

} // namespace zaz
