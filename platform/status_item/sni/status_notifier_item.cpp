/*
 * Publishes this process's status item on the session bus and keeps the StatusNotifierWatcher
 * aware of it. Registration runs at construction and again whenever the watcher's name gains an
 * owner. Each successful registration starts two asynchronous queries: one asks whether a host is
 * registered, and the other asks which program owns the watcher, which decides whether labels are
 * drawn. Setters compare against stored state and emit their bus signal only on a change. The two
 * flags reach the optional callbacks only when they flip.
 */
#include "platform/status_item/sni/status_notifier_item.h"

#include "platform/process_program.h"
#include "platform/status_item/sni/dbus_menu_exporter.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMenu>

namespace zaz {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString exportedMenuPath = QStringLiteral("/MenuBar");

// Only Q_SCRIPTABLE slots and signals go on the bus, plus every property, so private slots such as
// registerWithWatcher stay unexported.
constexpr QDBusConnection::RegisterOptions exported = QDBusConnection::ExportScriptableSlots |
    QDBusConnection::ExportScriptableSignals | QDBusConnection::ExportAllProperties;

// Several items of one process need names of their own.
int itemsMade = 0;

} // namespace

// The name joins the pid with a running count, so the second item of process 4242 is
// org.kde.StatusNotifierItem-4242-2. An empty programOf falls back to programOfProcess.
StatusNotifierItem::StatusNotifierItem(
    QDBusConnection bus, const QString &id, const QString &title, ProgramOfProcess programOf)
    : m_bus(std::move(bus)),
      m_serviceName(
          QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++itemsMade)),
      m_id(id),
      m_title(title),
      m_programOf(programOf ? std::move(programOf) : ProgramOfProcess(&programOfProcess)),
      m_toolTipTitle(title),
      m_watcherWatch(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // The SNI types are registered before the object is exported, because its properties use them.
    registerSniTypes();
    m_bus.registerObject(itemPath, this, exported);
    m_bus.registerService(m_serviceName);

    // A watcher that appears (the panel started, or restarted) learns of us again.
    connect(&m_watcherWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) {
            // An empty new owner means the watcher left, so both flags drop to false until a later
            // registration's queries answer.
            if (newOwner.isEmpty()) {
                setHostPresent(false);
                setShowsLabel(false);
            } else {
                registerWithWatcher();
            }
        });
    // Host changes on the watcher re-read IsStatusNotifierHostRegistered, so the flag follows the
    // watcher's own answer rather than the signal's name.
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(
            watcherService, watcherPath, watcherService, QLatin1String(signal), this, SLOT(askWhetherHostPresent()));
    // If no watcher runs yet this call fails and presence stays false until the service watcher
    // sees one appear.
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(exportedMenuPath);
    m_bus.unregisterObject(itemPath);
}

void StatusNotifierItem::setIcon(const QList<QImage> &sizes)
{
    // Images are converted before comparing, so setting the same images again emits nothing.
    QList<SniPixmap> icon = sniPixmaps(sizes);
    if (icon == m_icon)
        return;
    m_icon = std::move(icon);
    emit NewIcon();
}

void StatusNotifierItem::setLabel(const QString &text, const QString &guide)
{
    if (text == m_label && guide == m_labelGuide)
        return;
    m_label = text;
    m_labelGuide = guide;
    emit XAyatanaNewLabel(m_label, m_labelGuide);
}

void StatusNotifierItem::setToolTip(const QString &title, const QString &text)
{
    if (title == m_toolTipTitle && text == m_toolTipText)
        return;
    m_toolTipTitle = title;
    m_toolTipText = text;
    // Hosts read the tooltip again only when told.
    emit NewToolTip();
}

void StatusNotifierItem::setAttention(const QList<QImage> &sizes)
{
    QList<SniPixmap> icon = sniPixmaps(sizes);
    if (icon == m_attentionIcon)
        return;
    // Status is derived from the attention icon, so it is captured before the change. Going from
    // no attention icon to one turns Active into NeedsAttention and emits NewStatus; replacing one
    // attention icon with another emits only NewAttentionIcon.
    const QString before = status();
    m_attentionIcon = std::move(icon);
    // The picture first, so a host that switches on the new status has it.
    emit NewAttentionIcon();
    if (status() != before)
        emit NewStatus(status());
}

QString StatusNotifierItem::status() const
{
    return m_attentionIcon.isEmpty() ? QStringLiteral("Active") : QStringLiteral("NeedsAttention");
}

void StatusNotifierItem::setMenu(QMenu *menu)
{
    // The path is dropped before reset deletes the old exporter, so the bus is not left pointing
    // at it. A null menu leaves nothing exported.
    m_bus.unregisterObject(exportedMenuPath);
    m_menu = menu;
    m_menuExporter.reset(menu ? new DBusMenuExporter(menu) : nullptr);
    if (m_menuExporter)
        m_bus.registerObject(exportedMenuPath, m_menuExporter.get(), exported);
}

QDBusObjectPath StatusNotifierItem::menuPath() const
{
    // Without a menu, the Menu property reports /NO_DBUSMENU instead of /MenuBar.
    return QDBusObjectPath(m_menuExporter ? exportedMenuPath : QStringLiteral("/NO_DBUSMENU"));
}

// Activate and ContextMenu both open the same menu at the click position.
void StatusNotifierItem::Activate(int x, int y)
{
    popUpMenu(x, y);
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    popUpMenu(x, y);
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    // A middle click does nothing here.
}

void StatusNotifierItem::Scroll(int, const QString &)
{
    // Nor does the wheel.
}

void StatusNotifierItem::registerWithWatcher()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                  QStringLiteral("RegisterStatusNotifierItem"))
        << m_serviceName;
    // The pending watcher is parented to this item, so it goes with the item if no reply arrives;
    // otherwise the lambda frees it.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
        reply->deleteLater();
        // A failed registration means no host. Success asks both questions afresh.
        if (reply->isError()) {
            setHostPresent(false);
        } else {
            askWhetherHostPresent();
            askWhoHosts();
        }
    });
}

bool StatusNotifierItem::programDrawsLabels(const QString &program)
{
    // Only these exact program names count; any other program, or none, means no label.
    static const QStringList labelHosts{QStringLiteral("gnome-shell"),
        QStringLiteral("ayatana-indicator-application-service"), QStringLiteral("indicator-application-service")};
    return labelHosts.contains(program);
}

void StatusNotifierItem::askWhoHosts()
{
    // Asks the bus daemon for the pid that owns the watcher's name.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
        << watcherService;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
        reply->deleteLater();
        const QDBusPendingReply<uint> pid = *reply;
        // A failed pid lookup, or a pid whose program cannot be named, gives nullopt and so no
        // label.
        const std::optional<QString> program = pid.isError() ? std::nullopt : m_programOf(pid.value());
        setShowsLabel(program && programDrawsLabels(*program));
    });
}

void StatusNotifierItem::setShowsLabel(bool shows)
{
    if (shows == m_showsLabel)
        return;
    m_showsLabel = shows;
    if (onShowsLabelChanged)
        onShowsLabelChanged(shows);
}

void StatusNotifierItem::askWhetherHostPresent()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
        reply->deleteLater();
        const QDBusPendingReply<QDBusVariant> answer = *reply;
        // A failed Get counts as no host.
        setHostPresent(!answer.isError() && answer.value().variant().toBool());
    });
}

void StatusNotifierItem::setHostPresent(bool present)
{
    if (present == m_hostPresent)
        return;
    m_hostPresent = present;
    if (onHostPresenceChanged)
        onHostPresenceChanged(present);
}

void StatusNotifierItem::popUpMenu(int x, int y)
{
    // m_menu is a QPointer, so a menu deleted elsewhere reads as null and clicks do nothing.
    if (m_menu)
        m_menu->popup(QPoint(x, y));
}

} // namespace zaz
