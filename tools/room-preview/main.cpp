// zaz-room-preview: the dashboard's room view alone in a window, placed as the dashboard
// places it, for looking at by eye and for screenshots:
//   zaz-room-preview [--hour H] [--spot idle|desk|sofa|bed] [--say TEXT] [--blink]
#include "dashboard/room_view.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The dashboard's room view alone; a click in it closes the window.");
    parser.addHelpOption();
    parser.addOption({"hour", "show the room at hour H (0 to 23) instead of now", "H"});
    parser.addOption({"spot", "where the mascot is: idle, desk, sofa or bed", "spot", "idle"});
    parser.addOption({"say", "TEXT in the bubble, for ten minutes", "TEXT"});
    parser.addOption({"blink", "let the mascot blink"});
    parser.process(app);

    zaz::RoomViewModel::Environment environment;
    if (parser.isSet("hour")) {
        bool ok = false;
        const int hour = parser.value("hour").toInt(&ok);
        if (!ok || hour < 0 || hour > 23) {
            std::fprintf(stderr, "zaz-room-preview: --hour takes 0 to 23\n");
            return 2;
        }
        // The real clock with the hour replaced.
        environment.now = [hour] {
            QDateTime now = QDateTime::currentDateTime();
            now.setTime(QTime(hour, now.time().minute(), now.time().second()));
            return now;
        };
    }

    // The dashboard's frame around the room: 14 points on the sides and below, 34 above.
    QWidget window;
    window.setWindowTitle("zaz room preview");
    zaz::RoomView room(std::move(environment), &window);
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
