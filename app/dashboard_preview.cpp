// Shows the dashboard window alone, on its own throwaway data, for looking at it by eye
// and for screenshots:
//   zaz-dashboard-preview [--tab メモ|ToDo|集中] [--hour H] [--say TEXT] [--memo TEXT]
//                         [--countdown running|finished]
// --hour sets the clock to that hour today (the room's light follows it); --say makes the
// mascot speak; --countdown starts the focus timer and shows the window again while it
// runs, or after jumping the clock to its end.
#include "app/application_names.h"
#include "app/display_platform.h"
#include "app/quit_on_signal.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/focus_settings.h"
#include "dashboard/memo_panel.h"
#include "dashboard/room_placeholder.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    preferXWayland();
    QApplication app(argc, argv);
    setApplicationNames();
    quitOnTerminationSignals();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"tab", "メモ, ToDo or 集中", "tab"});
    parser.addOption({"hour", "the hour of the day (0 to 23) the clock shows", "hour"});
    parser.addOption({"say", "words for the mascot", "text"});
    parser.addOption({"memo", "the memo's text", "text"});
    parser.addOption({"countdown", "running or finished", "state"});
    parser.process(app);

    // The clock: now, or now moved to the chosen hour; the offset can jump forward.
    qint64 offsetMsecs = 0;
    if (parser.isSet("hour")) {
        bool ok = false;
        const int hour = parser.value("hour").toInt(&ok);
        if (!ok || hour < 0 || hour > 23) {
            std::fprintf(stderr, "--hour takes 0 to 23\n");
            return 2;
        }
        const QDateTime now = QDateTime::currentDateTime();
        offsetMsecs = now.msecsTo(QDateTime(now.date(), QTime(hour, 30)));
    }
    const auto clock = [&offsetMsecs] { return QDateTime::currentDateTime().addMSecs(offsetMsecs); };

    QTemporaryDir folder;
    SecureStore store(std::make_unique<KeyFileKeychain>(folder.filePath("keys")), folder.filePath("data.bin"));
    Model model(store);
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    zaz::DashboardController dashboard({model, settings, makeQtOneShotTimer, clock, zaz::focusScale()});
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);

    if (parser.isSet("memo"))
        dashboard.memo()->editor()->setPlainText(parser.value("memo"));
    const std::optional<QString> tab = parser.isSet("tab") ? std::optional(parser.value("tab")) : std::nullopt;
    dashboard.present(tab);
    const QString countdown = parser.value("countdown");
    if (!countdown.isEmpty()) {
        dashboard.toggleFocus();
        if (countdown == u"finished")
            offsetMsecs += dashboard.focus().selectedSeconds() * 1000;
        else
            offsetMsecs += 7 * 60 * 1000 + 21 * 1000;
        // The window steps aside after a start; bring it back to be seen.
        QTimer::singleShot(1500ms, &dashboard, [&] { dashboard.present(); });
    }
    if (parser.isSet("say"))
        QTimer::singleShot(
            countdown.isEmpty() ? 0ms : 1600ms, &dashboard, [&] { dashboard.room()->say(parser.value("say"), 600); });
    return QApplication::exec();
}
