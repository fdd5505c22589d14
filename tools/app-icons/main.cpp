// Writes the application icon into a hicolor icon tree at the sizes asked for:
// zaz-app-icons <resource folder> <icon folder> <icon name> <size>...
// Each lands in <icon folder>/<size>x<size>/apps/<icon name>.png. Run by the build.
#include "tools/app-icons/app_icon.h"

#include <QDir>
#include <QStringList>
#include <QTextStream>

using namespace zaz;

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 4) {
        err << "usage: zaz-app-icons <resource folder> <icon folder> <icon name> <size>...\n";
        return 2;
    }
    const QDir resources(args.at(0));
    const zaz::IconArt art{QImage(resources.filePath("assets/ruvove-mascot.png")),
        QImage(resources.filePath("assets/menubar/face-default.png")),
        QImage(resources.filePath("assets/menubar/face-default@2x.png"))};
    if (art.mascot.isNull() || art.face.isNull() || art.face2x.isNull()) {
        err << "zaz-app-icons: cannot read the mascot and its face under " << resources.path() << "\n";
        return 1;
    }
    for (const QString &sizeText : args.mid(3)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            err << "zaz-app-icons: invalid size '" << sizeText << "'\n";
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString file = folder + QLatin1Char('/') + args.at(2) + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !zaz::appIcon(size, art).save(file, "PNG")) {
            err << "zaz-app-icons: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
