/*
 * Environment checks and settings made before the Qt application object exists. They choose
 * XWayland over native Wayland, move X11 frames off shared memory, and judge from QT_QPA_PLATFORM,
 * DISPLAY and WAYLAND_DISPLAY whether a display can be reached. When none can, they print a
 * one-line error.
 */
#include "app/display_platform.h"

#include <QByteArray>

#include <cstdio>

namespace zaz {

void preferXWayland()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

bool sendFramesOverTheSocket()
{
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return false;
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    return true;
}

bool displayAvailable(const QString &platform, const QString &display, const QString &waylandDisplay)
{
    // "xcb:arg=value" and "wayland;xcb" (the first that starts) are platform lists too.
    const QStringList choices = platform.split(u';', Qt::SkipEmptyParts);
    // A value of only separators, such as ";", splits to nothing and counts as no chosen platform.
    if (choices.isEmpty())
        return !display.isEmpty() || !waylandDisplay.isEmpty();
    for (const QString &choice : choices) {
        const QString name = choice.section(u':', 0, 0);
        // Worked example: "offscreen" matches neither name and counts as available. "wayland;xcb"
        // with only DISPLAY set fails on wayland and passes on xcb. Any name starting with
        // "wayland" needs WAYLAND_DISPLAY.
        if (name == u"xcb" ? !display.isEmpty() : name.startsWith(u"wayland") ? !waylandDisplay.isEmpty() : true)
            return true;
    }
    return false;
}

bool displayAvailable()
{
    return displayAvailable(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
        qEnvironmentVariable("WAYLAND_DISPLAY"));
}

bool saidNoDisplay(const char *program)
{
    if (displayAvailable())
        return false;
    std::fprintf(
        stderr, "%s: no display: set DISPLAY or WAYLAND_DISPLAY, or choose a platform with QT_QPA_PLATFORM\n", program);
    return true;
}

} // namespace zaz
