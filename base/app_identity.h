#pragma once

namespace zaz {

// The application's identifier. It names the per-user data folder and the keychain
// service of the storage key, so it must never change once data has been written.
inline constexpr char appID[] = "app.zaz.assistant";

} // namespace zaz
