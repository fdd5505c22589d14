/*
 * Gives a freedesktop notification back-end on the session bus, sending under the program's
 * display name and using its application id for both remaining sender fields.
 */
#include "platform/desktop_notifications_factory.h"

#include "base/app_identity.h"
#include "platform/notifications/freedesktop/freedesktop_notifications.h"

namespace zaz {

std::unique_ptr<DesktopNotifications> createDesktopNotifications()
{
    const QString id = QString::fromLatin1(appID);
    return std::make_unique<FreedesktopNotifications>(
        QDBusConnection::sessionBus(), FreedesktopNotifications::Sender{QString::fromUtf8(appDisplayName), id, id});
}

} // namespace zaz
