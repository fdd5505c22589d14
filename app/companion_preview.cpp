// Shows the floating companion with one event, for looking at it by eye and for
// screenshots: zaz-companion-preview [--size small|standard|large] [--pinned]
//                                    [--event greeting|summoned|focusStarted|finished]
//                                    [--reminder TITLE]
#include "app/application_names.h"
#include "app/display_platform.h"
#include "base/command_line.h"
#include "base/system_time_source.h"
#include "companion/character_size.h"
#include "companion/companion_presenter.h"
#include "platform/termination_request.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// Maps the --event value to its event by exact name, so case matters. Any other name gives
// nullopt, which main reports on standard error before ending with 2.
std::optional<zaz::CompanionEvent> eventNamed(const QString &name)
{
    if (name == u"greeting")
        return zaz::CompanionEvent::greeting();
    if (name == u"summoned")
        return zaz::CompanionEvent::summoned();
    if (name == u"focusStarted")
        return zaz::CompanionEvent::focusStarted();
    if (name == u"finished")
        return zaz::CompanionEvent::focusFinished();
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the floating companion with one event."));
    parser.addOption({"size", "small, standard or large", "size", "small"});
    parser.addOption({"event", "greeting, summoned, focusStarted or finished", "event", "greeting"});
    parser.addOption({"reminder", "say that the reminder TITLE is due", "title"});
    parser.addOption({"pinned", "keep the companion on screen"});
    // Help and version are answered first, before the display check and before QApplication is
    // made, so they need no display.
    if (const std::optional<int> answered =
            zaz::answerHelpOrVersion(parser, argc, argv, zaz::CommandLineAnswers::refusing()))
        return *answered;
    if (zaz::saidNoDisplay("zaz-companion-preview"))
        return 2;

    zaz::preferXWayland();
    QApplication app(argc, argv);
    zaz::setApplicationNames();
    zaz::setApplicationIcon();
    // The preview lives on without a visible window and ends only through the tap handler below or
    // a termination request.
    QApplication::setQuitOnLastWindowClosed(false);
    zaz::onTerminationRequest(&QApplication::quit);
    parser.process(app);

    const zaz::CharacterSize characterSize = zaz::characterSizeNamed(parser.value("size"));
    // --reminder wins over --event: when both are given, the event name is ignored and a
    // reminder-due event with that title is shown.
    std::optional<zaz::CompanionEvent> event = parser.isSet("reminder")
        ? zaz::CompanionEvent::reminderDue(parser.value("reminder"))
        : eventNamed(parser.value("event"));
    // An unmatched event name ends the preview with 2, the same code as a missing display.
    if (!event) {
        std::fprintf(stderr, "unknown event: %s\n", qPrintable(parser.value("event")));
        return 2;
    }

    zaz::SystemTimeSource time;
    zaz::CompanionPresenter presenter(zaz::pointSize(characterSize), {time, {}});
    presenter.onTap = [] { QApplication::quit(); };
    // Deferred to the first turn of the event loop, so pinning and showing happen once exec()
    // runs. The lambda captures parser and event by reference; both stay alive until main returns.
    QTimer::singleShot(0, &presenter, [&] {
        // Pinning comes before show, so the companion is already pinned when the event appears.
        if (parser.isSet("pinned"))
            presenter.setPinned(true);
        presenter.show(*event);
    });
    return QApplication::exec();
}
