// Writes the companion window's frames, animation file and menu-bar faces into a
// resource folder: zaz-companion-art <folder>. Run by hand when the art changes; its
// output is committed under resources/.
#include "tools/companion-art/companion_art_writer.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace zaz;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: zaz-companion-art <resource folder>\n";
        return 2;
    }
    if (const auto error = writeCompanionArt(args.at(1))) {
        err << "zaz-companion-art: " << *error << "\n";
        return 1;
    }
    return 0;
}
