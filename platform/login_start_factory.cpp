/*
 * Builds the XDG login-start back-end, with the desktop file named appID plus ".desktop".
 */
#include "platform/login_start_factory.h"

#include "platform/xdg/xdg_login_start.h"

namespace zaz {

std::unique_ptr<LoginStart> createLoginStart(const QString &appID, const QString &programPath)
{
    return std::make_unique<XdgLoginStart>(appID + QStringLiteral(".desktop"), programPath);
}

} // namespace zaz
