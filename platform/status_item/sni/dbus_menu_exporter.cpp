/*
 * Serves a QMenu tree through the dbusmenu calls and keeps the panel's copy of it current. idOf()
 * numbers an action the first time a layout walk reaches it, and a destroyed action takes its id,
 * its announced properties and its pending changes with it. An event filter on the root menu, and
 * on each submenu met during a walk, marks property changes and added or removed entries.
 * scheduleAnnouncement() gathers every mark made in one turn of the event loop into a single
 * announce(), which diffs each entry against m_announced so that only differences are sent.
 */
#include "platform/status_item/sni/dbus_menu_exporter.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace zaz {

namespace {

// A shortcut as dbusmenu lists it: one list per key combination, modifiers first.
QList<QStringList> dbusShortcut(const QKeySequence &sequence)
{
    QList<QStringList> combinations;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QStringList keys;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier)
            keys << QStringLiteral("Control");
        if (modifiers & Qt::AltModifier)
            keys << QStringLiteral("Alt");
        if (modifiers & Qt::ShiftModifier)
            keys << QStringLiteral("Shift");
        if (modifiers & Qt::MetaModifier)
            keys << QStringLiteral("Super");
        // Only the key itself is named here, without modifiers; a single character is lowered, so
        // Ctrl+Shift+Q becomes ["Control", "Shift", "q"], while names such as "F5" keep their
        // case.
        const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        keys << (key.size() == 1 ? key.toLower() : key);
        combinations << keys;
    }
    return combinations;
}

QVariantMap filtered(const QVariantMap &all, const QStringList &names)
{
    // When no names are given, every property is returned; a name the entry does not have is left
    // out rather than sent empty.
    if (names.isEmpty())
        return all;
    QVariantMap some;
    for (const QString &name : names)
        if (all.contains(name))
            some.insert(name, all.value(name));
    return some;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    registerSniTypes();
    watchMenu(menu);
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QString DBusMenuExporter::dbusLabel(const QString &actionText)
{
    QString label;
    label.reserve(actionText.size());
    for (qsizetype i = 0; i < actionText.size(); ++i) {
        const QChar c = actionText.at(i);
        // "_" is dbusmenu's access-key marker, so a literal one is doubled: "a_b" becomes "a__b".
        if (c == u'_') {
            label += QStringLiteral("__");
        } else if (c == u'&' && i + 1 < actionText.size()) {
            // "&&" is a plain "&"; "&x" makes x the access key.
            ++i;
            // "&Open" becomes "_Open" and "A&&B" becomes "A&B".
            label += actionText.at(i) == u'&' ? QStringLiteral("&") : QStringLiteral("_") + actionText.at(i);
        } else {
            // A final "&" with nothing after it also lands here and is kept as written.
            label += c;
        }
    }
    return label;
}

uint DBusMenuExporter::GetLayout(int parentId, int depth, const QStringList &propertyNames, DBusMenuLayout &result)
{
    // For an unknown parent, a call that came over the bus gets an error, and `result` is left
    // untouched.
    if (!isKnown(parentId)) {
        sendUnknownEntryError(parentId);
        return m_revision;
    }
    result = layout(parentId, depth, propertyNames);
    return m_revision;
}

QList<DBusMenuItem> DBusMenuExporter::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    QList<DBusMenuItem> items;
    for (int id : ids) {
        if (!isKnown(id))
            continue;
        // The full property set is stored as announced, even when only some properties were asked
        // for, so announce() has a complete baseline for this entry.
        const QVariantMap all = properties(id);
        m_announced.insert(id, all);
        items.append({id, filtered(all, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    if (!isKnown(id)) {
        sendUnknownEntryError(id);
        return {};
    }
    return QDBusVariant(properties(id).value(name));
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (!isKnown(id)) {
        sendUnknownEntryError(id);
        return;
    }
    QAction *action = m_actions.value(id);
    // Only a click on an enabled action that has no submenu triggers it; every other event id is
    // ignored.
    if (eventId != u"clicked" || !action || action->menu() || !action->isEnabled())
        return;
    // Later, so the panel has its answer before whatever the action opens (a dialog may
    // run an event loop of its own for a long time).
    QTimer::singleShot(0, action, &QAction::trigger);
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent> &events)
{
    QList<int> unknown;
    for (const DBusMenuEvent &event : events) {
        // Only known ids reach Event(); the others are gathered and returned instead of getting an
        // error reply.
        if (isKnown(event.id))
            Event(event.id, event.eventId, event.data, event.timestamp);
        else
            unknown.append(event.id);
    }
    return unknown;
}

bool DBusMenuExporter::AboutToShow(int id)
{
    if (!isKnown(id))
        sendUnknownEntryError(id);
    // Every change is announced as it happens, so what the panel holds is current.
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // No entry ever needs a refresh, for the same reason as in AboutToShow(); only unknown ids are
    // reported, through idErrors.
    for (int id : ids)
        if (!isKnown(id))
            idErrors.append(id);
    return {};
}

bool DBusMenuExporter::eventFilter(QObject *watched, QEvent *event)
{
    // ActionAdded and ActionRemoved arrive on the menu that changed, so the watched object is the
    // menu; ActionChanged names the action itself.
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
        markLayoutChanged(qobject_cast<QMenu *>(watched));
        break;
    case QEvent::ActionChanged:
        markChanged(static_cast<QActionEvent *>(event)->action());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int DBusMenuExporter::idOf(QAction *action)
{
    if (const auto known = m_ids.constFind(action); known != m_ids.constEnd())
        return *known;
    // m_nextId only grows, so ids start at 1 and are never reused; 0 stays the root menu.
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // The entries are removed on destruction so that a later action created at the same address
    // does not find this stale id in m_ids.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
        m_announced.remove(id);
        m_changed.remove(id);
    });
    // The submenu is watched from the moment its action is numbered, so entries added to it later
    // are noticed.
    if (action->menu())
        watchMenu(action->menu());
    return id;
}

QMenu *DBusMenuExporter::menuOf(int id) const
{
    if (id == 0)
        return m_menu;
    const QAction *action = m_actions.value(id);
    return action ? action->menu() : nullptr;
}

bool DBusMenuExporter::isKnown(int id) const
{
    // A QPointer becomes null when its object is destroyed, and an id that was never handed out
    // also gives null, so both count as unknown.
    return id == 0 ? !m_menu.isNull() : !m_actions.value(id).isNull();
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return filtered(all, names);
    }
    const QAction *action = m_actions.value(id);
    all.insert(QStringLiteral("visible"), action->isVisible());
    // A separator carries only visible and type; label, enabled and the other properties are left
    // out.
    if (action->isSeparator()) {
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return filtered(all, names);
    }
    all.insert(QStringLiteral("label"), dbusLabel(action->text()));
    all.insert(QStringLiteral("enabled"), action->isEnabled());
    if (action->isCheckable()) {
        // A checkable action in an exclusive group is shown as a radio item and any other
        // checkable action as a check mark; the state is sent as 1 or 0.
        const bool radio = action->actionGroup() && action->actionGroup()->isExclusive();
        all.insert(QStringLiteral("toggle-type"), radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        all.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (action->menu())
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    if (!action->shortcut().isEmpty())
        all.insert(QStringLiteral("shortcut"), QVariant::fromValue(dbusShortcut(action->shortcut())));
    return filtered(all, names);
}

DBusMenuLayout DBusMenuExporter::layout(int id, int depth, const QStringList &names)
{
    const QVariantMap all = properties(id);
    // Recording each entry as it is walked makes it a candidate for diffs in announce(); entries
    // the panel never received are skipped there.
    m_announced.insert(id, all);
    DBusMenuLayout node{id, filtered(all, names), {}};
    // Depth 1 returns this entry and its direct entries, each walked with depth 0. A negative
    // depth is passed on unchanged and walks the whole tree.
    if (depth == 0)
        return node;
    if (QMenu *menu = menuOf(id))
        for (QAction *action : menu->actions())
            node.children.append(layout(idOf(action), depth < 0 ? depth : depth - 1, names));
    return node;
}

void DBusMenuExporter::watchMenu(QMenu *menu)
{
    menu->installEventFilter(this);
}

void DBusMenuExporter::markChanged(QAction *action)
{
    // An action without an id has never been sent to the panel, so its changes are not tracked.
    if (const auto known = m_ids.constFind(action); known != m_ids.constEnd()) {
        m_changed.insert(*known);
        scheduleAnnouncement();
    }
}

void DBusMenuExporter::markLayoutChanged(QMenu *menu)
{
    // The parent is 0 for the root menu, and for a submenu it is the id of the submenu's action. A
    // menu whose action has no id yet also gives 0.
    const int parent = menu == m_menu ? 0 : m_ids.value(menu ? menu->menuAction() : nullptr, 0);
    // Layout changes under two different parents in one turn widen the announcement to the root: a
    // change in submenu 5 and then one in submenu 7 give 0.
    m_changedParent = m_layoutChanged && m_changedParent != parent ? 0 : parent;
    m_layoutChanged = true;
    scheduleAnnouncement();
}

void DBusMenuExporter::scheduleAnnouncement()
{
    if (m_announcementDue)
        return;
    m_announcementDue = true;
    QTimer::singleShot(0, this, &DBusMenuExporter::announce);
}

void DBusMenuExporter::announce()
{
    m_announcementDue = false;
    if (m_layoutChanged) {
        // A new layout carries every property, so the single changes go with it.
        m_layoutChanged = false;
        m_changed.clear();
        emit LayoutUpdated(++m_revision, m_changedParent.value_or(0));
        return;
    }
    QList<DBusMenuItem> updated;
    QList<DBusMenuRemovedProperties> removed;
    for (int id : std::as_const(m_changed)) {
        const auto announced = m_announced.find(id);
        if (announced == m_announced.end() || !isKnown(id))
            continue; // never shown: the panel reads it fresh when it does
        const QVariantMap now = properties(id);
        DBusMenuItem changes{id, {}};
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (announced->value(it.key()) != it.value())
                changes.properties.insert(it.key(), it.value());
        QStringList gone;
        // Properties announced before but now absent, such as toggle-state after an action stops
        // being checkable, are sent as removed.
        for (auto it = announced->cbegin(); it != announced->cend(); ++it)
            if (!now.contains(it.key()))
                gone << it.key();
        *announced = now;
        if (!changes.properties.isEmpty())
            updated.append(changes);
        if (!gone.isEmpty())
            removed.append({id, gone});
    }
    m_changed.clear();
    if (!updated.isEmpty() || !removed.isEmpty())
        emit ItemsPropertiesUpdated(updated, removed);
}

void DBusMenuExporter::sendUnknownEntryError(int id)
{
    // Only a call that came over the bus has a message to answer; when called from anywhere else,
    // the error is dropped.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(id));
}

} // namespace zaz
