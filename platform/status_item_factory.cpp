/*
 * Creates a StatusNotifierItem on the session bus, or returns null when that bus is not connected.
 */
#include "platform/status_item_factory.h"

#include "platform/status_item/sni/status_notifier_item.h"

namespace zaz {

std::unique_ptr<StatusItem> createStatusItem(const QString &id, const QString &title)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<StatusNotifierItem>(bus, id, title);
}

} // namespace zaz
