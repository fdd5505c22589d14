/*
 * Tests a status notifier item and its exported menu by acting out, in one process, the other
 * desktop programs that talk to it over the session bus. Watcher plays the registry on a
 * connection of its own, and its constructor and destructor are how a test makes the registry
 * appear and leave. Panel reads properties and calls menu methods from a further connection, and
 * SignalLog records every signal that connection receives from one object. Each test builds an
 * item on the session bus and drives it only through its public setters, checking what a peer
 * sees. Replies to Panel's calls double as sync points, because the item's signals arrive before
 * any later reply.
 */
#include "platform/status_item/sni/status_notifier_item.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QImage>
#include <QMenu>
#include <QTest>

using namespace zaz;

namespace {

// The name Watcher claims on creation and releases on destruction; the item can only see the
// registry come and go through this name.
const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// A bus connection of its own, as another program on the desktop would have.
QDBusConnection newConnection()
{
    // Each connection gets a fresh name because connectToBus hands back the existing connection
    // when a name is already in use, and these peers must be separate connections with unique bus
    // names of their own.
    static int made = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer-%1").arg(++made));
}

} // namespace

// The panel's registry that items and panels announce themselves to, on a connection of
// its own; destroying it is the watcher leaving the bus.
class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems MEMBER items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered MEMBER hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    // The object is exported before the name is claimed, so a program that reacts to the name
    // appearing can already reach /StatusNotifierWatcher.
    Watcher() : bus(newConnection())
    {
        // ExportScriptableContents exposes only the Q_SCRIPTABLE slot and signals, and
        // ExportAllProperties exposes the three Q_PROPERTY values, which a peer reads through the
        // properties interface.
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
            QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties);
        bus.registerService(watcherName);
    }
    // Releasing the name and then dropping the whole connection makes the bus report the registry
    // as gone, which the tests treat as the panel quitting or restarting.
    ~Watcher() override
    {
        bus.unregisterService(watcherName);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    int protocolVersion() const { return 0; }

    // Changes the flag and also emits the matching signal; assigning hostRegistered directly
    // changes only what a property read returns.
    void setHostRegistered(bool registered)
    {
        hostRegistered = registered;
        if (registered)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

    QDBusConnection bus;
    QStringList items;
    // Lets a test check that the item registered from its own session-bus connection and not from
    // some other connection.
    QStringList senders; // the unique bus name each registration came from
    bool hostRegistered = false;

public slots:
    // Each call is appended, so a duplicate registration would leave the name twice in items and
    // fail the exact comparisons; message() is only meaningful here because the slot is invoked by
    // a bus call.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        items << service;
        senders << message().service();
        emit StatusNotifierItemRegistered(service);
    }

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();
};

// Every signal a peer receives from one object, in order.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // An empty member name subscribes to every signal of each listed interface; if a subscription
    // fails, QVERIFY marks the test failed and leaves the constructor early.
    SignalLog(QDBusConnection bus, const QString &service, const QString &path, const QStringList &interfaces)
    {
        for (const QString &interface : interfaces)
            QVERIFY(bus.connect(service, path, interface, QString(), this, SLOT(record(QDBusMessage))));
    }
    QStringList names() const
    {
        QStringList names;
        for (const QDBusMessage &message : messages)
            names << message.member();
        return names;
    }
    QList<QDBusMessage> messages;

public slots:
    void record(const QDBusMessage &message) { messages << message; }
};

// The panel: reads the item and its menu over the bus as a desktop's panel does.
class Panel {
public:
    // The service is the item's bus name; every call goes to that peer from Panel's own
    // connection.
    explicit Panel(QString service) : m_service(std::move(service)) { }

    // The reply, once it came; an empty message when none came in time.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
    {
        // Waiting with qWaitFor keeps the event loop running, so the item, served by this same
        // thread, can answer; after the default wait of five seconds an empty message is returned
        // instead.
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(message);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }))
            return {};
        return pending.reply();
    }
    // Get returns the value wrapped in a bus variant; structured values come back still encoded as
    // a QDBusArgument, and an empty reply yields an invalid QVariant.
    QVariant property(const QString &name)
    {
        const QDBusMessage reply = call(QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {itemInterface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // Answers after every signal the item sent before, since one sender's messages
    // arrive in order.
    void sync() { property(QStringLiteral("Id")); }
    // The menu lives at /MenuBar, while the item itself lives at /StatusNotifierItem.
    QDBusMessage menu(const QString &method, const QVariantList &args)
    {
        return call(QStringLiteral("/MenuBar"), menuInterface, method, args);
    }
    // Asks for the tree from the root, id 0, at unlimited depth (-1) with all properties (an empty
    // list); anything but a revision plus a layout tuple, such as an error reply, gives an empty
    // layout.
    DBusMenuLayout layout()
    {
        const QDBusMessage reply = menu(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.signature() != u"u(ia{sv}av)")
            return {};
        return qdbus_cast<DBusMenuLayout>(reply.arguments().value(1));
    }

    // A separate connection, so signals and replies travel between two distinct peers, as with a
    // real panel.
    QDBusConnection bus = newConnection();

private:
    QString m_service;
};

class TestStatusNotifierItem : public QObject {
    Q_OBJECT
private:
    // The item sits on the process's session-bus connection, and every host-presence report is
    // appended to m_hostPresence, which init empties before each test.
    std::unique_ptr<StatusNotifierItem> makeItem()
    {
        auto item = std::make_unique<StatusNotifierItem>(
            QDBusConnection::sessionBus(), QStringLiteral("app.zaz.test"), QStringLiteral("zaz"));
        item->onHostPresenceChanged = [this](bool present) { m_hostPresence << present; };
        return item;
    }
    QList<bool> m_hostPresence;

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run on a private session bus (dbus-run-session)");
        // Must run before any qdbus_cast to SniPixmap, SniToolTip or the menu types.
        registerSniTypes();
    }
    void init() { m_hostPresence.clear(); }

    void registersWithTheWatcherAndFollowsItsHost()
    {
        Watcher watcher;
        auto item = makeItem();
        QTRY_COMPARE(watcher.items, QStringList{item->serviceName()});
        // The registration must come from the session-bus connection the item was built on, and
        // that connection must also own the item's service name.
        QCOMPARE(watcher.senders.value(0), QDBusConnection::sessionBus().baseService());
        QCOMPARE(QDBusConnection::sessionBus().interface()->serviceOwner(item->serviceName()).value(),
            QDBusConnection::sessionBus().baseService());
        QVERIFY(!item->isHostPresent());

        // Each change here emits a signal, so the item can follow the host without reading the
        // property again.
        watcher.setHostRegistered(true);
        QTRY_VERIFY(item->isHostPresent());
        watcher.setHostRegistered(false);
        QTRY_VERIFY(!item->isHostPresent());
        QCOMPARE(m_hostPresence, (QList<bool>{true, false}));
    }

    void registersAgainWhenTheWatcherComesBack()
    {
        auto item = makeItem(); // the panel starts after the program
        // Gives the item time to look for a registry that is not there yet; it must not report a
        // host meanwhile.
        QTest::qWait(50);
        QVERIFY(!item->isHostPresent());

        auto watcher = std::make_unique<Watcher>();
        // Set without a signal, so the item can learn of the host only by reading the property
        // after the watcher appears.
        watcher->hostRegistered = true;
        QTRY_COMPARE(watcher->items, QStringList{item->serviceName()});
        QTRY_VERIFY(item->isHostPresent());

        // Destroying the watcher releases its name, and the item must notice the host going with
        // it.
        watcher.reset(); // the panel restarts
        QTRY_VERIFY(!item->isHostPresent());
        watcher = std::make_unique<Watcher>();
        watcher->hostRegistered = true;
        QTRY_COMPARE(watcher->items, QStringList{item->serviceName()});
        QTRY_VERIFY(item->isHostPresent());
        // Exactly one report per change, three in all: a duplicate true or false would fail this
        // comparison.
        QCOMPARE(m_hostPresence, (QList<bool>{true, false, true}));
    }

    void describesItself()
    {
        auto item = makeItem();
        Panel panel(item->serviceName());
        QCOMPARE(panel.property("Category").toString(), "ApplicationStatus");
        QCOMPARE(panel.property("Id").toString(), "app.zaz.test");
        QCOMPARE(panel.property("Title").toString(), "zaz");
        QCOMPARE(panel.property("Status").toString(), "Active");
        QCOMPARE(panel.property("ItemIsMenu").toBool(), true);
        // With no menu set, the Menu property still holds a path, just not /MenuBar.
        QCOMPARE(panel.property("Menu").value<QDBusObjectPath>().path(), "/NO_DBUSMENU");
    }

    void sendsTheIconAtEverySizeInNetworkByteOrder()
    {
        auto item = makeItem();
        Panel panel(item->serviceName());
        SignalLog log(panel.bus, item->serviceName(), "/StatusNotifierItem", {itemInterface});
        QImage small(18, 18, QImage::Format_ARGB32);
        small.fill(Qt::transparent);
        // Pixel (1, 0) occupies bytes 4 to 7; the image is not premultiplied, so the colour passes
        // through unscaled even at half alpha.
        small.setPixel(1, 0, qRgba(0x11, 0x22, 0x33, 0x80)); // half transparent: not premultiplied
        QImage large(36, 36, QImage::Format_ARGB32);
        large.fill(qRgba(0xAA, 0xBB, 0xCC, 0xFF));
        item->setIcon({small, large});
        // An identical second call must not emit a second NewIcon.
        item->setIcon({small, large});

        const QVariant property = panel.property("IconPixmap");
        QCOMPARE(property.value<QDBusArgument>().currentSignature(), "a(iiay)");
        const auto pixmaps = qdbus_cast<QList<SniPixmap>>(property);
        QCOMPARE(pixmaps.size(), 2);
        QCOMPARE(QSize(pixmaps[0].width, pixmaps[0].height), QSize(18, 18));
        QCOMPARE(pixmaps[0].argb.size(), 18 * 18 * 4);
        // Network byte order puts alpha first, so qRgba(0x11, 0x22, 0x33, 0x80) becomes the bytes
        // 80 11 22 33.
        QCOMPARE(pixmaps[0].argb.mid(4, 4), QByteArray("\x80\x11\x22\x33", 4));
        // The transparent first pixel is four zero bytes.
        QCOMPARE(pixmaps[0].argb.mid(0, 4), QByteArray(4, '\0'));
        QCOMPARE(QSize(pixmaps[1].width, pixmaps[1].height), QSize(36, 36));
        // The last pixel starts at 36 * 36 * 4 - 4 = 5180 and is opaque, so its alpha byte is FF.
        QCOMPARE(pixmaps[1].argb.mid(36 * 36 * 4 - 4), QByteArray("\xFF\xAA\xBB\xCC", 4));
        QCOMPARE(log.names(), QStringList{"NewIcon"}); // the same picture again sends nothing
    }

    void labelUpdatesCostOneSignalEach()
    {
        auto item = makeItem();
        Panel panel(item->serviceName());
        // The properties interface is logged too, so any extra change notification would show up
        // as a second signal.
        SignalLog log(panel.bus, item->serviceName(), "/StatusNotifierItem",
            {itemInterface, QStringLiteral("org.freedesktop.DBus.Properties")});

        item->setLabel(" 24:59", " 00:00");
        // The reply comes after any signal the item sent earlier, so the log is complete at this
        // point.
        panel.sync();
        QCOMPARE(log.names(), QStringList{"XAyatanaNewLabel"});
        QCOMPARE(log.messages[0].arguments(), (QVariantList{" 24:59", " 00:00"}));
        QCOMPARE(panel.property("XAyatanaLabel").toString(), " 24:59");
        QCOMPARE(panel.property("XAyatanaLabelGuide").toString(), " 00:00");

        // Half-second ticks ask for the same text twice: the second costs nothing.
        log.messages.clear();
        item->setLabel(" 24:58", " 00:00");
        item->setLabel(" 24:58", " 00:00");
        panel.sync();
        QCOMPARE(log.names(), QStringList{"XAyatanaNewLabel"});

        log.messages.clear();
        // Clearing the label is a change of its own and still costs exactly one signal.
        item->setLabel({}, {});
        panel.sync();
        QCOMPARE(log.names(), QStringList{"XAyatanaNewLabel"});
        QCOMPARE(panel.property("XAyatanaLabel").toString(), QString());
    }

    // Hosts read the tooltip again only after NewToolTip: one for each change, none else.
    void toolTipChangesAreSignalled()
    {
        auto item = makeItem();
        Panel panel(item->serviceName());
        SignalLog log(panel.bus, item->serviceName(), "/StatusNotifierItem", {itemInterface});
        // The repeated identical tooltip must not emit a second NewToolTip.
        item->setToolTip("zaz", "残り 01:05");
        item->setToolTip("zaz", "残り 01:05");
        const QVariant property = panel.property("ToolTip");
        // Icon name, icon pixmaps, title, then description.
        QCOMPARE(property.value<QDBusArgument>().currentSignature(), "(sa(iiay)ss)");
        SniToolTip toolTip = qdbus_cast<SniToolTip>(property);
        QCOMPARE(toolTip.title, "zaz");
        QCOMPARE(toolTip.description, "残り 01:05");

        // A label change between two tooltip changes shows that the signals stay in the order of
        // the calls.
        item->setLabel(" 01:04", " 00:00");
        item->setToolTip("zaz", {});
        toolTip = qdbus_cast<SniToolTip>(panel.property("ToolTip"));
        QCOMPARE(toolTip.description, QString());
        QCOMPARE(log.names(), (QStringList{"NewToolTip", "XAyatanaNewLabel", "NewToolTip"}));
    }

    // Asking for attention: the status and the attention picture change together, with
    // the picture's signal first; asking again with the same picture sends nothing.
    void asksForAttentionWithItsOwnPicture()
    {
        auto item = makeItem();
        Panel panel(item->serviceName());
        SignalLog log(panel.bus, item->serviceName(), "/StatusNotifierItem", {itemInterface});
        QImage dot(18, 18, QImage::Format_ARGB32);
        dot.fill(qRgba(0xAA, 0xBB, 0xCC, 0xFF));
        // Before any attention is asked for, the attention pixmap list is empty rather than
        // missing.
        QVERIFY(qdbus_cast<QList<SniPixmap>>(panel.property("AttentionIconPixmap")).isEmpty());

        item->setAttention({dot});
        // Same picture again: neither signal may repeat.
        item->setAttention({dot});
        QCOMPARE(panel.property("Status").toString(), "NeedsAttention");
        const auto pixmaps = qdbus_cast<QList<SniPixmap>>(panel.property("AttentionIconPixmap"));
        QCOMPARE(pixmaps.size(), 1);
        QCOMPARE(pixmaps[0].argb.mid(0, 4), QByteArray("\xFF\xAA\xBB\xCC", 4));
        // Exactly one of each, with the picture's signal first.
        QCOMPARE(log.names(), (QStringList{"NewAttentionIcon", "NewStatus"}));
        QCOMPARE(log.messages[1].arguments(), QVariantList{"NeedsAttention"});

        log.messages.clear();
        // An empty list ends the request: the status returns to Active, and both signals are sent
        // once more, again picture first.
        item->setAttention({});
        QCOMPARE(panel.property("Status").toString(), "Active");
        QVERIFY(qdbus_cast<QList<SniPixmap>>(panel.property("AttentionIconPixmap")).isEmpty());
        QCOMPARE(log.names(), (QStringList{"NewAttentionIcon", "NewStatus"}));
        QCOMPARE(log.messages[1].arguments(), QVariantList{"Active"});
    }

    // The program that owns the watcher's name tells whether labels are drawn.
    void labelsAreShownWhereTheHostDrawsThem_data()
    {
        // Rows whose program is expected to draw labels have shows set to true; the rest,
        // including the unnamed one, expect no label.
        QTest::addColumn<QString>("program"); // empty: the process cannot be named
        QTest::addColumn<bool>("shows");
        QTest::newRow("GNOME Shell's AppIndicator extension") << "gnome-shell" << true;
        QTest::newRow("Ayatana indicators") << "ayatana-indicator-application-service" << true;
        QTest::newRow("Unity indicators") << "indicator-application-service" << true;
        QTest::newRow("Xfce's panel") << "xfce4-panel" << false;
        QTest::newRow("KDE Plasma") << "kded5" << false;
        QTest::newRow("unknown") << "" << false;
    }
    void labelsAreShownWhereTheHostDrawsThem()
    {
        QFETCH(QString, program);
        QFETCH(bool, shows);
        QList<qint64> asked;
        // The lookup maps the pid owning the registry's name to a program name; recording each pid
        // checks how often and for whom it is asked.
        StatusNotifierItem item(
            QDBusConnection::sessionBus(), "app.zaz.test", "zaz", [&](qint64 pid) -> std::optional<QString> {
                asked << pid;
                return program.isEmpty() ? std::nullopt : std::optional(program);
            });
        QList<bool> changes;
        item.onShowsLabelChanged = [&](bool now) { changes << now; };
        {
            // The watcher lives in this process, so its owner's pid is this test's own, and it
            // should be looked up exactly once.
            Watcher watcher; // in this process
            QTRY_COMPARE(asked, QList<qint64>{QCoreApplication::applicationPid()});
            QTRY_COMPARE(item.showsLabel(), shows);
        }
        // A panel gone draws nothing.
        QTRY_VERIFY(!item.showsLabel());
        // A reports-on-change rule: true then false when labels show, and nothing at all
        // otherwise.
        QCOMPARE(changes, shows ? (QList<bool>{true, false}) : QList<bool>{});
    }

    void exportsTheMenuLayout()
    {
        QMenu menu;
        menu.addAction("開く");
        menu.addSeparator();
        QAction *kept = menu.addAction("ずっと表示");
        kept->setCheckable(true);
        kept->setChecked(true);
        QMenu *sizes = menu.addMenu("大きさ");
        sizes->addAction("小")->setCheckable(true);
        menu.addAction("休止中")->setEnabled(false);
        // Mnemonic markers are rewritten for the menu protocol: "Save_as && &Quit" becomes
        // "Save__as & _Quit", a literal underscore doubled, && turned into a single &, and &Q into
        // _Q.
        menu.addAction("Save_as && &Quit")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

        auto item = makeItem();
        item->setMenu(&menu);
        Panel panel(item->serviceName());
        QCOMPARE(panel.property("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
        // The root has id 0 and six children, the separator included.
        const DBusMenuLayout root = panel.layout();
        QCOMPARE(root.id, 0);
        QCOMPARE(root.properties.value("children-display").toString(), "submenu");
        QCOMPARE(root.children.size(), 6);

        // Separators carry no label, so they are shown as their type in angle brackets, such as
        // "<separator>".
        auto labels = [](const DBusMenuLayout &node) {
            QStringList labels;
            for (const DBusMenuLayout &child : node.children)
                labels << child.properties.value("label", "<" + child.properties.value("type").toString() + ">")
                              .toString();
            return labels;
        };
        QCOMPARE(
            labels(root), (QStringList{"開く", "<separator>", "ずっと表示", "大きさ", "休止中", "Save__as & _Quit"}));
        const DBusMenuLayout &keptEntry = root.children[2];
        QCOMPARE(keptEntry.properties.value("toggle-type").toString(), "checkmark");
        // A checked entry has toggle-state 1 and an unchecked one 0, while a plain entry has no
        // toggle-type at all.
        QCOMPARE(keptEntry.properties.value("toggle-state").toInt(), 1);
        QVERIFY(!root.children[0].properties.contains("toggle-type"));
        const DBusMenuLayout &sizeEntry = root.children[3];
        QCOMPARE(sizeEntry.properties.value("children-display").toString(), "submenu");
        QCOMPARE(labels(sizeEntry), QStringList{"小"});
        QCOMPARE(sizeEntry.children[0].properties.value("toggle-state").toInt(), 0);
        QCOMPARE(root.children[4].properties.value("enabled").toBool(), false);
        QCOMPARE(root.children[0].properties.value("enabled").toBool(), true);
        const QVariant shortcut = root.children[5].properties.value("shortcut");
        QCOMPARE(shortcut.value<QDBusArgument>().currentSignature(), "aas");
        // Ctrl+Q is sent as one key combination, a list of key names, here {"Control", "q"}.
        QCOMPARE(qdbus_cast<QList<QStringList>>(shortcut), (QList<QStringList>{{"Control", "q"}}));

        // Only the properties asked for, of one entry and its children.
        const QDBusMessage part = panel.menu("GetLayout", {sizeEntry.id, 1, QStringList{"label"}});
        // A depth of 1 with only "label" requested limits both the entry and its children to that
        // one property.
        const auto sub = qdbus_cast<DBusMenuLayout>(part.arguments().value(1));
        QCOMPARE(sub.properties.keys(), QStringList{"label"});
        QCOMPARE(sub.children.value(0).properties.keys(), QStringList{"label"});

        // An id with no entry gets an error reply, not an empty layout.
        const QDBusMessage unknown = panel.menu("GetLayout", {999, -1, QStringList()});
        QCOMPARE(unknown.type(), QDBusMessage::ErrorMessage);
    }

    void clickedEntriesDoTheirAction()
    {
        QMenu menu;
        QAction *open = menu.addAction("開く");
        QAction *off = menu.addAction("休止中");
        off->setEnabled(false);
        int opened = 0;
        int offTriggered = 0;
        connect(open, &QAction::triggered, this, [&] { ++opened; });
        connect(off, &QAction::triggered, this, [&] { ++offTriggered; });

        auto item = makeItem();
        item->setMenu(&menu);
        Panel panel(item->serviceName());
        const DBusMenuLayout root = panel.layout();
        QCOMPARE(root.children.size(), 2);
        // The event data is an empty string in a bus variant, and the timestamp is 0.
        const QVariant noData = QVariant::fromValue(QDBusVariant(QString()));
        QVERIFY(panel.menu("AboutToShow", {0}).type() == QDBusMessage::ReplyMessage);
        panel.menu("Event", {root.children[0].id, "clicked", noData, 0u});
        panel.menu("Event", {root.children[1].id, "clicked", noData, 0u});
        // A disabled entry's click and any hovered event must not trigger an action.
        panel.menu("Event", {root.children[0].id, "hovered", noData, 0u});
        QTRY_COMPARE(opened, 1);
        // Allows late triggers to arrive before checking that only one click took effect.
        QTest::qWait(20);
        QCOMPARE(opened, 1);
        QCOMPARE(offTriggered, 0);
        // A click on an unknown id is answered with an error.
        QCOMPARE(panel.menu("Event", {999, "clicked", noData, 0u}).type(), QDBusMessage::ErrorMessage);

        DBusMenuEvent event{root.children[0].id, "clicked", QDBusVariant(QString()), 0};
        // The group reply lists only the ids it could not find, and the known entry in the same
        // group still triggers.
        const QDBusMessage group = panel.menu("EventGroup",
            {QVariant::fromValue(
                QList<DBusMenuEvent>{event, DBusMenuEvent{999, "clicked", QDBusVariant(QString()), 0}})});
        QCOMPARE(qdbus_cast<QList<int>>(group.arguments().value(0)), QList<int>{999});
        QTRY_COMPARE(opened, 2);
    }

    void announcesChangedEntries()
    {
        QMenu menu;
        QAction *kept = menu.addAction("ずっと表示");
        kept->setCheckable(true);
        QMenu *sizes = menu.addMenu("大きさ");
        QAction *small = sizes->addAction("小");
        small->setCheckable(true);
        QAction *large = sizes->addAction("大");
        large->setCheckable(true);

        auto item = makeItem();
        item->setMenu(&menu);
        Panel panel(item->serviceName());
        const DBusMenuLayout root = panel.layout();
        SignalLog log(panel.bus, item->serviceName(), "/MenuBar", {menuInterface});

        // Several check marks changed in one go: one signal listing only what changed.
        kept->setChecked(true);
        // "小" was never checked, so this call changes nothing; only "ずっと表示" and "大" differ, which
        // leaves two entries in the signal.
        small->setChecked(false);
        large->setChecked(true);
        QTRY_COMPARE(log.names(), QStringList{"ItemsPropertiesUpdated"});
        const auto updated = qdbus_cast<QList<DBusMenuItem>>(log.messages[0].arguments().value(0));
        QMap<int, QVariantMap> changes;
        for (const DBusMenuItem &entry : updated)
            changes.insert(entry.id, entry.properties);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.value(root.children[0].id), (QVariantMap{{"toggle-state", 1}}));
        // The second child of the submenu is "大", now checked.
        QCOMPARE(changes.value(root.children[1].children[1].id), (QVariantMap{{"toggle-state", 1}}));

        log.messages.clear();
        // Depth 0 reads just the root, enough to learn the current revision.
        const uint revision = panel.menu("GetLayout", {0, 0, QStringList()}).arguments().value(0).toUInt();
        sizes->addAction("特大");
        QTRY_COMPARE(log.names(), QStringList{"LayoutUpdated"});
        // The signal carries the next revision and the id of the submenu whose children changed.
        QCOMPARE(log.messages[0].arguments(), (QVariantList{revision + 1, root.children[1].id}));
        QCOMPARE(panel.layout().children[1].children.size(), 3);
    }
};

// The tests build QMenu widgets, so they need the application object this macro creates.
QTEST_MAIN(TestStatusNotifierItem)
#include "test_status_notifier_item.moc"
