#include "app/app_delegate.h"
#include "app/application_names.h"
#include "app/command_line_texts.h"
#include "app/display_platform.h"
#include "app/qt_translations.h"
#include "base/accent.h"
#include "base/app_identity.h"
#include "base/command_line.h"
#include "base/system_time_source.h"
#include "dashboard/dashboard_controller.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "platform/core_dumps.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "platform/single_instance.h"
#include "platform/termination_request.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before any secret is read: the data key and the CalDAV password stay out of crash dumps.
    if (const QString problem = zaz::keepMemoryOutOfCoreDumps(); !problem.isEmpty())
        std::fprintf(stderr, "zaz: a crash may leave secrets in a core dump: %s\n", qPrintable(problem));
    QCommandLineParser parser;
    if (const std::optional<int> answered = zaz::answerHelpOrVersion(parser, argc, argv, zaz::zazCommandLine()))
        return *answered;
    if (zaz::saidNoDisplay("zaz"))
        return 2;

    // One program per session: a later start hands over and ends before it opens a window.
    const std::unique_ptr<zaz::SingleInstance> instance = zaz::createSingleInstance(QString::fromLatin1(zaz::appID));
    switch (instance->claim()) {
    case zaz::SingleInstance::Claim::HandedOver:
        return 0;
    case zaz::SingleInstance::Claim::NotAnswered:
        std::fprintf(stderr, "zaz: already running: %s\n", qPrintable(instance->error()));
        return 1;
    case zaz::SingleInstance::Claim::Unavailable:
        std::fprintf(stderr, "zaz: later starts cannot hand over: %s\n", qPrintable(instance->error()));
        break;
    case zaz::SingleInstance::Claim::First:
        // Ours, but later starts cannot reach us: they would each start another copy.
        if (!instance->error().isEmpty())
            std::fprintf(stderr, "zaz: later starts cannot hand over: %s\n", qPrintable(instance->error()));
        break;
    }

    zaz::preferXWayland();
    const bool framesOverTheSocket = zaz::sendFramesOverTheSocket();
    QApplication app(argc, argv);
    if (framesOverTheSocket)
        qunsetenv("QT_XCB_NO_MITSHM");
    zaz::setApplicationNames();
    QApplication::setPalette(zaz::withAccentHighlight(QApplication::palette()));
    // The interface is Japanese: so are Qt's own menus and dialogs.
    zaz::installQtJapanese(app);
    // The program lives on with no window open: the companion comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program has no window of its own to close: a terminal or the session tells it to stop.
    zaz::onTerminationRequest(&QApplication::quit);

    // One clock and one settings store for the whole program, made once the application
    // names that locate the settings are set. Settings follow the same folder rules as the
    // data: never "/" when HOME is unset, never a relative XDG_CONFIG_HOME.
    zaz::SystemTimeSource time;
    zaz::SystemSettingsStore settings;
    // The personal data is read from its file once the companion is on screen.
    zaz::AppDelegate delegate(
        {time, settings, &zaz::Model::shared, zaz::SecureStore::shared(), {}, {}, {}, {}, {}, {}, {}, {}, {}});
    QTimer::singleShot(0, &delegate, &zaz::AppDelegate::applicationDidFinishLaunching);
    // Started again while running: the dashboard comes forward.
    instance->serve([&delegate] { delegate.dashboard()->present(); }, time);
    return QApplication::exec();
}
