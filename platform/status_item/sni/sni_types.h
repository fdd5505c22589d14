#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QVariantMap>

// The structured values of the status-notifier and dbusmenu D-Bus interfaces, with their
// wire forms. registerSniTypes() must run before any of them crosses the bus.
namespace zaz {

// One picture size: width, height and the pixels as ARGB32 in network byte order (a(iiay)).
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;

    bool operator==(const SniPixmap &) const = default;
};
using SniPixmaps = QList<SniPixmap>;

// The tooltip: icon name, icon pixmaps, title and description ((sa(iiay)ss)).
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString description;
};

// One menu entry and, to the requested depth, its children ((ia{sv}av)).
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};

// An entry's properties ((ia{sv})).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

// Names of properties an entry no longer has ((ias)).
struct DBusMenuRemovedProperties {
    int id = 0;
    QStringList names;
};
using DBusMenuRemovedPropertiesList = QList<DBusMenuRemovedProperties>;

// One event of a group sent by the panel ((isvu)).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

// The converted picture: one SniPixmap per image, empty images left out.
SniPixmaps sniPixmaps(const QList<QImage> &images);

void registerSniTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const SniPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayout &layout);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayout &layout);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuRemovedProperties &removed);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuRemovedProperties &removed);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

} // namespace zaz

Q_DECLARE_METATYPE(zaz::SniPixmap)
Q_DECLARE_METATYPE(zaz::SniToolTip)
Q_DECLARE_METATYPE(zaz::DBusMenuLayout)
Q_DECLARE_METATYPE(zaz::DBusMenuItem)
Q_DECLARE_METATYPE(zaz::DBusMenuRemovedProperties)
Q_DECLARE_METATYPE(zaz::DBusMenuEvent)
