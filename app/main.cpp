#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/display_platform.h"
#include "app/quit_on_signal.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    preferXWayland();
    QApplication app(argc, argv);
    setApplicationNames();
    // The program lives on with no window open: the companion comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals();

    AppDelegate delegate;
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
