// zaz-room-preview: the dashboard's room view alone in a window, placed as the dashboard
// places it, for looking at by eye and for screenshots:
//   zaz-room-preview [--hour H] [--spot idle|desk|sofa|bed] [--say TEXT] [--blink]
#include "app/display_platform.h"
#include "base/command_line.h"
#include "base/system_time_source.h"
#include "dashboard/room/room_view.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>

#include <cstdio>
#include <optional>

namespace {

// The system's clock and timers, with the hour replaced when one is chosen.
class PreviewTime final : public zaz::TimeSource {
public:
    explicit PreviewTime(std::optional<int> hour) : m_hour(hour) { }

    QDateTime now() const override
    {
        QDateTime now = m_system.now();
        if (m_hour)
            now.setTime(QTime(*m_hour, now.time().minute(), now.time().second()));
        return now;
    }
    std::chrono::milliseconds steadyTime() const override { return m_system.steadyTime(); }
    std::unique_ptr<zaz::Timer> oneShotTimer() override { return m_system.oneShotTimer(); }
    std::unique_ptr<zaz::Timer> repeatingTimer() override { return m_system.repeatingTimer(); }

private:
    zaz::SystemTimeSource m_system;
    std::optional<int> m_hour;
};

} // namespace

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription("The dashboard's room view alone; a click in it closes the window.");
    parser.addOption({"hour", "show the room at hour H (0 to 23) instead of now", "H"});
    parser.addOption({"spot", "where the mascot is: idle, desk, sofa or bed", "spot", "idle"});
    parser.addOption({"say", "TEXT in the bubble, for ten minutes", "TEXT"});
    parser.addOption({"blink", "let the mascot blink"});
    if (const std::optional<int> answered =
            zaz::answerHelpOrVersion(parser, argc, argv, zaz::CommandLineAnswers::refusing()))
        return *answered;
    if (zaz::saidNoDisplay("zaz-room-preview"))
        return 2;
    QApplication app(argc, argv);
    parser.process(app);

    std::optional<int> hour;
    if (parser.isSet("hour")) {
        bool ok = false;
        hour = parser.value("hour").toInt(&ok);
        if (!ok || *hour < 0 || *hour > 23) {
            std::fprintf(stderr, "zaz-room-preview: --hour takes 0 to 23\n");
            return 2;
        }
    }
    PreviewTime time(hour);

    // The dashboard's frame around the room: 14 points on the sides and below, 34 above.
    QWidget window;
    window.setWindowTitle("zaz room preview");
    zaz::RoomView room(time, &window);
    room.move(14, 34);
    room.resize(room.sizeHint());
    window.resize(room.width() + 28, room.height() + 48);
    room.onActorTap = [&window] { window.close(); };
    room.moveTo(parser.value("spot"));
    if (parser.isSet("say"))
        room.say(parser.value("say"), 600);
    if (parser.isSet("blink"))
        room.resume();
    window.show();
    return QApplication::exec();
}
