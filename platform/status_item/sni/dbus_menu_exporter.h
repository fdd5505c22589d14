#pragma once

#include "platform/status_item/sni/sni_types.h"

#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;

namespace zaz {

// Publishes a QMenu, its submenus and their entries as the com.canonical.dbusmenu
// interface, so a panel draws the menu itself and sends back the entry the user chose.
// Entry 0 is the menu; every action gets a number of its own for its lifetime. Changes
// to entries (text, check marks, enabled) are announced in one signal per turn of the
// event loop; added or removed entries as a new layout revision.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenuExporter(QMenu *menu, QObject *parent = nullptr);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // The text of an action as dbusmenu writes it: "_" marks the access key, "&" is plain.
    static QString dbusLabel(const QString &actionText);

public slots:
    // The entry `parentId` and its descendants down to `depth` levels (-1: all), with the
    // named properties (none named: all); returns the layout revision.
    Q_SCRIPTABLE uint GetLayout(int parentId, int depth, const QStringList &propertyNames, zaz::DBusMenuLayout &layout);
    // The named properties of several entries; unknown entries are left out.
    Q_SCRIPTABLE QList<zaz::DBusMenuItem> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    // One property of one entry.
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    // The user did something with an entry: "clicked" triggers its action.
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    // Several events at once; returns the entries that were not found.
    Q_SCRIPTABLE QList<int> EventGroup(const QList<zaz::DBusMenuEvent> &events);
    // The panel is about to show a submenu; answers whether its layout must be read again.
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(
        const QList<zaz::DBusMenuItem> &updatedProps, const QList<zaz::DBusMenuRemovedProperties> &removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    int idOf(QAction *action);
    QMenu *menuOf(int id) const;
    bool isKnown(int id) const;
    QVariantMap properties(int id, const QStringList &names = {}) const;
    DBusMenuLayout layout(int id, int depth, const QStringList &names);
    void watchMenu(QMenu *menu);
    void markChanged(QAction *action);
    void markLayoutChanged(QMenu *menu);
    void scheduleAnnouncement();
    void announce();
    void sendUnknownEntryError(int id);

    QPointer<QMenu> m_menu;
    QHash<int, QPointer<QAction>> m_actions;
    QHash<QAction *, int> m_ids;
    int m_nextId = 1;
    uint m_revision = 1;
    // What the panel was last told of each entry, to announce only differences.
    QHash<int, QVariantMap> m_announced;
    QSet<int> m_changed;
    std::optional<int> m_changedParent;
    bool m_layoutChanged = false;
    bool m_announcementDue = false;
};

} // namespace zaz
