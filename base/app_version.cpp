/*
 * Gives the version as the ZAZ_VERSION macro's text, fixed at compile time.
 */
#include "base/app_identity.h"

namespace zaz {

QString appVersion()
{
    return QStringLiteral(ZAZ_VERSION);
}

} // namespace zaz
