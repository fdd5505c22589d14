#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/display_platform.h"
#include "platform/termination_request.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    preferXWayland();
    QApplication app(argc, argv);
    setApplicationNames();
    // The program lives on with no window open: the companion comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program has no window of its own to close: a terminal or the session tells it to stop.
    zaz::onTerminationRequest(&QApplication::quit);

    AppDelegate delegate;
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
