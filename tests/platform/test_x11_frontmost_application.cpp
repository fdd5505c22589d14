// On an X server of its own (xvfb-run), the test plays both the other applications, whose
// windows carry the properties applications set, and the window manager, which names the
// active window on the root window.
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_frontmost_application.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using zaz::ApplicationIdentity;

namespace {

struct WindowProperties {
    QByteArray gtkApplicationId;
    QByteArray wmClass; // instance, a zero byte, class
    uint32_t pid = 0;
};

// Counts the changes of the active window that reach this program's event loop: once one
// is counted, every native event filter has seen it.
class ActiveWindowChanges : public QAbstractNativeEventFilter {
public:
    int count = 0;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_property_notify_event_t *>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            event->atom == activeWindow)
            ++count;
        return false;
    }

    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

} // namespace

Q_DECLARE_METATYPE(WindowProperties)

class TestX11FrontmostApplication : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dataHome;
    xcb_connection_t *m_x = nullptr; // the other programs' connection
    ActiveWindowChanges m_changes;

    void setProperty(xcb_window_t window, const char *name, xcb_atom_t type, int format, const QByteArray &value)
    {
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, window, zaz::x11::atom(m_x, name), type, format,
            uint32_t(value.size() * 8 / format), value.constData());
    }

    xcb_window_t makeWindow(const WindowProperties &properties)
    {
        const xcb_window_t window = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, window, zaz::x11::rootWindow(m_x), 0, 0, 10, 10, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!properties.gtkApplicationId.isEmpty())
            setProperty(
                window, "_GTK_APPLICATION_ID", zaz::x11::atom(m_x, "UTF8_STRING"), 8, properties.gtkApplicationId);
        if (!properties.wmClass.isEmpty())
            setProperty(window, "WM_CLASS", XCB_ATOM_STRING, 8, properties.wmClass + '\0');
        if (properties.pid != 0)
            setProperty(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32,
                QByteArray(reinterpret_cast<const char *>(&properties.pid), sizeof properties.pid));
        return window;
    }

    // What a window manager does when the focus moves; returns once this program has heard it.
    void activate(xcb_window_t window)
    {
        const int before = m_changes.count;
        setProperty(zaz::x11::rootWindow(m_x), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32,
            QByteArray(reinterpret_cast<const char *>(&window), sizeof window));
        xcb_flush(m_x);
        QTRY_VERIFY(m_changes.count > before);
    }

    // What a window manager does when a window enters or leaves a state.
    void setStates(xcb_window_t window, const QList<const char *> &names)
    {
        QByteArray atoms;
        for (const char *name : names) {
            const xcb_atom_t state = zaz::x11::atom(m_x, name);
            atoms.append(reinterpret_cast<const char *>(&state), sizeof state);
        }
        setProperty(window, "_NET_WM_STATE", XCB_ATOM_ATOM, 32, atoms);
        xcb_flush(m_x);
    }

    void writeDesktopEntry(const QString &id, const QByteArray &name)
    {
        QFile entry(m_dataHome.filePath(u"applications/"_s + id + u".desktop"_s));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n");
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server: run through xvfb-run with QT_QPA_PLATFORM=xcb");
        QVERIFY(m_dataHome.isValid());
        QVERIFY(QDir(m_dataHome.path()).mkpath(u"applications"_s));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dataHome.filePath(u"none"_s)));
        writeDesktopEntry(u"org.example.Notes"_s, "Example Notes");
        writeDesktopEntry(u"firefox-esr"_s, "Firefox ESR");
        m_x = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(m_x));
        // Changes of the root window reach this program once a watcher has asked for them.
        zaz::X11FrontmostApplication listening;
        m_changes.activeWindow = zaz::x11::atom(m_x, "_NET_ACTIVE_WINDOW");
        QCoreApplication::instance()->installNativeEventFilter(&m_changes);
    }

    void cleanupTestCase()
    {
        QCoreApplication::instance()->removeNativeEventFilter(&m_changes);
        if (m_x)
            xcb_disconnect(m_x);
    }

    void namesTheActiveWindowsApplication_data()
    {
        QTest::addColumn<WindowProperties>("window");
        QTest::addColumn<ApplicationIdentity>("expected");
        QTest::newRow("GTK application id with a desktop entry")
            << WindowProperties{"org.example.Notes", QByteArray("notes\0Notes", 11), 4242}
            << ApplicationIdentity{u"org.example.Notes"_s, u"Example Notes"_s, 4242};
        QTest::newRow("class instance with a desktop entry")
            << WindowProperties{{}, QByteArray("firefox-esr\0Firefox-esr", 23), 7}
            << ApplicationIdentity{u"firefox-esr"_s, u"Firefox ESR"_s, 7};
        QTest::newRow("class in lower case with a desktop entry")
            << WindowProperties{{}, QByteArray("Navigator\0Firefox-ESR", 21), 8}
            << ApplicationIdentity{u"firefox-esr"_s, u"Firefox ESR"_s, 8};
        QTest::newRow("no desktop entry: the names it gives") << WindowProperties{{}, QByteArray("xterm\0XTerm", 11), 9}
                                                              << ApplicationIdentity{u"xterm"_s, u"XTerm"_s, 9};
        QTest::newRow("a name with a folder is not followed")
            << WindowProperties{"../applications/org.example.Notes", QByteArray("xterm\0XTerm", 11), 10}
            << ApplicationIdentity{u"xterm"_s, u"XTerm"_s, 10};
        QTest::newRow("nothing but the window") << WindowProperties{} << ApplicationIdentity{};
    }
    void namesTheActiveWindowsApplication()
    {
        QFETCH(WindowProperties, window);
        QFETCH(ApplicationIdentity, expected);
        activate(XCB_WINDOW_NONE);
        zaz::X11FrontmostApplication frontmost;
        QVERIFY(!frontmost.current());
        std::optional<ApplicationIdentity> heard;
        frontmost.onActivated = [&heard](const ApplicationIdentity &application) { heard = application; };
        activate(makeWindow(window));
        QVERIFY(heard);
        QCOMPARE(*heard, expected);
        QCOMPARE(frontmost.current(), std::optional(expected));
    }

    // Only another application is news: not another window of the same one.
    void followsTheFocusBetweenApplications()
    {
        const WindowProperties notes{"org.example.Notes", {}, 4242};
        const xcb_window_t notesWindow = makeWindow(notes);
        const xcb_window_t secondNotesWindow = makeWindow(notes);
        const xcb_window_t terminal = makeWindow({{}, QByteArray("xterm\0XTerm", 11), 9});
        activate(notesWindow);
        zaz::X11FrontmostApplication frontmost;
        QCOMPARE(frontmost.current().value_or(ApplicationIdentity{}).identifier, u"org.example.Notes"_s);
        QStringList heard;
        frontmost.onActivated = [&heard](const ApplicationIdentity &application) { heard << application.identifier; };
        for (xcb_window_t window : {secondNotesWindow, terminal, notesWindow, notesWindow})
            activate(window);
        QCOMPARE(heard, (QStringList{u"xterm"_s, u"org.example.Notes"_s}));

        // The focus on no window at all: no application in front, and nothing to hear.
        activate(XCB_WINDOW_NONE);
        QVERIFY(!frontmost.current());
        QCOMPARE(heard.size(), 2);
    }

    // Full screen is a state the window manager lists in the active window's _NET_WM_STATE,
    // and changes while the window stays in front.
    void followsTheActiveWindowInAndOutOfFullScreen()
    {
        const xcb_window_t film = makeWindow({{}, QByteArray("mpv\0mpv", 7), 11});
        const xcb_window_t terminal = makeWindow({{}, QByteArray("xterm\0XTerm", 11), 9});
        setStates(film, {"_NET_WM_STATE_FULLSCREEN"});
        activate(terminal);
        zaz::X11FrontmostApplication frontmost;
        QList<bool> heard;
        frontmost.onFullScreenChanged = [&heard](bool fullScreen) { heard << fullScreen; };
        QVERIFY(!frontmost.fullScreen());
        activate(film);
        QVERIFY(frontmost.fullScreen());

        setStates(film, {"_NET_WM_STATE_ABOVE"});
        QTRY_VERIFY(!frontmost.fullScreen());
        setStates(film, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_FULLSCREEN"});
        QTRY_VERIFY(frontmost.fullScreen());
        activate(terminal);
        QVERIFY(!frontmost.fullScreen());

        // A window no longer in front is no longer followed: once the root window's next
        // change is heard, the film's earlier one has been seen too.
        setStates(film, {});
        setStates(film, {"_NET_WM_STATE_FULLSCREEN"});
        activate(terminal);
        QVERIFY(!frontmost.fullScreen());
        QCOMPARE(heard, (QList<bool>{true, false, true, false}));
    }
};

QTEST_MAIN(TestX11FrontmostApplication)
#include "test_x11_frontmost_application.moc"
