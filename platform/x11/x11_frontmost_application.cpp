#include "platform/x11/x11_frontmost_application.h"

#include "platform/x11/x11_connection.h"
#include "platform/xdg/key_file.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>

#include <cstring>

namespace zaz {

namespace {

QString textProperty(xcb_connection_t *connection, xcb_window_t window, const char *name)
{
    const auto value =
        x11::property(connection, window, x11::atom(connection, name), x11::atom(connection, "UTF8_STRING"));
    return value ? QString::fromUtf8(*value) : QString();
}

// The window's application: the first of its names that has a desktop entry, else the
// first name it gives. The names come from another program: one that could not be a desktop
// entry's id (it names a folder) is ignored, so that no lookup leaves the entries' folders.
ApplicationIdentity identify(xcb_connection_t *connection, xcb_window_t window)
{
    ApplicationIdentity identity;
    identity.processId = x11::cardinal(connection, window, x11::atom(connection, "_NET_WM_PID")).value_or(0);
    // WM_CLASS holds two texts, each ended by a zero byte: the instance and the class.
    const QList<QByteArray> wmClass =
        x11::property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).value_or(QByteArray()).split('\0');
    const QString instance = QString::fromLocal8Bit(wmClass.value(0));
    const QString className = QString::fromLocal8Bit(wmClass.value(1));
    QStringList names{textProperty(connection, window, "_GTK_APPLICATION_ID"),
        textProperty(connection, window, "_KDE_NET_WM_DESKTOP_FILE"), instance, className, className.toLower()};
    names.removeIf([](const QString &name) { return name.isEmpty() || name.contains(QLatin1Char('/')); });
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        const QString entry =
            QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name + QLatin1String(".desktop"));
        if (!entry.isEmpty()) {
            identity.identifier = name;
            identity.displayName =
                readKeyFile(entry).value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Name"));
            break;
        }
    }
    if (identity.identifier.isEmpty())
        identity.identifier = names.value(0);
    if (identity.displayName.isEmpty())
        identity.displayName = className.isEmpty() ? instance : className;
    return identity;
}

} // namespace

X11FrontmostApplication::X11FrontmostApplication() : m_connection(x11::connection())
{
    if (!m_connection)
        return;
    m_root = x11::rootWindow(m_connection);
    m_activeWindow = x11::atom(m_connection, "_NET_ACTIVE_WINDOW");
    m_state = x11::atom(m_connection, "_NET_WM_STATE");
    m_fullScreenState = x11::atom(m_connection, "_NET_WM_STATE_FULLSCREEN");
    x11::listenForPropertyChanges(m_connection, m_root);
    QCoreApplication::instance()->installNativeEventFilter(this);
    activeWindowChanged();
}

X11FrontmostApplication::~X11FrontmostApplication()
{
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11FrontmostApplication::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->window == m_root && change->atom == m_activeWindow)
        activeWindowChanged();
    else if (change->window == m_window && m_window != XCB_WINDOW_NONE && change->atom == m_state)
        stateChanged();
    return false;
}

void X11FrontmostApplication::stateChanged()
{
    // The window manager lists the window's states, full screen among them, in _NET_WM_STATE.
    bool fullScreen = false;
    if (m_window != XCB_WINDOW_NONE) {
        const QByteArray states = x11::property(m_connection, m_window, m_state, XCB_ATOM_ATOM).value_or(QByteArray());
        for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= states.size(); at += sizeof(xcb_atom_t)) {
            xcb_atom_t state;
            std::memcpy(&state, states.constData() + at, sizeof state);
            fullScreen = fullScreen || state == m_fullScreenState;
        }
    }
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    if (onFullScreenChanged)
        onFullScreenChanged(fullScreen);
}

void X11FrontmostApplication::activeWindowChanged()
{
    const auto window = x11::cardinal(m_connection, m_root, m_activeWindow, XCB_ATOM_WINDOW).value_or(XCB_WINDOW_NONE);
    // The window manager rewrites the property without a change of window too; naming the
    // window's application reads its desktop entry, so it is done once per window.
    if (window == m_window)
        return;
    // The window's own changes of state come to this program once it asks for them.
    m_window = window;
    if (window != XCB_WINDOW_NONE)
        x11::listenForPropertyChanges(m_connection, window);
    stateChanged();
    if (window == XCB_WINDOW_NONE) {
        m_current.reset();
        return;
    }
    const ApplicationIdentity application = identify(m_connection, window);
    // Another window of the same application is no change.
    if (m_current == application)
        return;
    m_current = application;
    if (onActivated)
        onActivated(application);
}

} // namespace zaz
