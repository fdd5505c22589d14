#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/display_platform.h"
#include "app/quit_on_signal.h"
#include "base/system_time_source.h"
#include "platform/settings/qsettings/system_settings_store.h"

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

    // One clock and one settings store for the whole program, made once the application
    // names that locate the settings are set.
    zaz::SystemTimeSource time;
    zaz::SystemSettingsStore settings;
    AppDelegate delegate(time, settings);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
