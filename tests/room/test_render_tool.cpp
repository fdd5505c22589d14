/*
 * Runs the render tool as a separate process and checks how it handles its command line. Wrong
 * options end with exit code 2, one error line and no file. Good options write a PNG sized from
 * density and scale and print the room's places as JSON on stdout. A special file at the output
 * path is left as it was, with exit code 1. A missing folder is named in the error. Every test
 * goes through runTool and reads the exit code, stdout and stderr of the returned run, writing
 * into one temporary folder shared by all tests.
 */
#include "room/iso_room.h"
#include "tests/support/processes.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace zaz;

namespace {

// Starts the program at the path held by the ZAZ_RENDER_TOOL string macro; out is what the tool
// printed on stdout and err what it printed on stderr.
zaz::ProcessRun runTool(const QStringList &args)
{
    return zaz::runProcess(QStringLiteral(ZAZ_RENDER_TOOL), args);
}

} // namespace

class TestRenderTool : public QObject {
    Q_OBJECT
private:
    // One folder serves every row and test. Rows reuse the same file names, so a row that left
    // refused.png behind would make later rows fail.
    QTemporaryDir dir;

private slots:
    // "OUT" stands for a writable output path.
    void refusesWrongOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{"--colour", "day", "--out", "OUT"};
        QTest::newRow("unknown palette") << QStringList{"--palette", "noon", "--out", "OUT"};
        QTest::newRow("unknown pose") << QStringList{"--pose", "kitchen", "--out", "OUT"};
        QTest::newRow("pose in other case") << QStringList{"--pose", "Desk", "--out", "OUT"};
        QTest::newRow("density not a number") << QStringList{"--density", "two", "--out", "OUT"};
        QTest::newRow("density too large") << QStringList{"--density", "1000", "--out", "OUT"};
        QTest::newRow("scale zero") << QStringList{"--scale", "0", "--out", "OUT"};
        QTest::newRow("scale negative") << QStringList{"--scale", "-2", "--out", "OUT"};
        // The picture grows with the square of density times scale.
        QTest::newRow("density times scale too large")
            << QStringList{"--density", "16", "--scale", "8", "--out", "OUT"};
        // Density 17 with scale 1 gives a product of 17, and 6 with 3 gives 18. Both are refused,
        // so the limit applies to density times scale, not to either value alone.
        QTest::newRow("density times scale just too large")
            << QStringList{"--density", "17", "--scale", "1", "--out", "OUT"};
        QTest::newRow("density times scale 18") << QStringList{"--density", "6", "--scale", "3", "--out", "OUT"};
        QTest::newRow("value missing") << QStringList{"--out", "OUT", "--palette"};
        QTest::newRow("stray argument") << QStringList{"room.png", "--out", "OUT"};
        QTest::newRow("no output") << QStringList{"--palette", "day"};
    }
    void refusesWrongOptions()
    {
        QFETCH(QStringList, args);
        const QString out = dir.filePath("refused.png");
        // Only an argument that is exactly OUT becomes the real path; option names and other
        // values stay as written.
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        const zaz::ProcessRun run = runTool(args);
        // Exit code 2 marks a usage error, apart from the exit code 1 that
        // replacesOnlyRegularFiles expects.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.startsWith("zaz-render: "));
        QVERIFY(run.out.isEmpty());
        // A refused run must not create the output file.
        QVERIFY(!QFile::exists(out));
    }

    // The PNG is the room enlarged `scale` times; the places come out as JSON.
    void writesThePictureAndThePlaces_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("scale");
        QTest::newRow("night bed blinking, enlarged")
            << QStringList{"--palette", "night", "--pose", "bed", "--blink", "--density", "1", "--scale", "2"} << 1
            << 2;
        // Density 0 gives the size of density 1, so the expected column holds 1 rather than the
        // value passed.
        QTest::newRow("density 0 counts as 1") << QStringList{"--density", "0", "--pose", "none"} << 1 << 1;
        QTest::newRow("density 2") << QStringList{"--palette", "evening", "--density", "2", "--pose", "sofa"} << 2 << 1;
    }
    void writesThePictureAndThePlaces()
    {
        QFETCH(QStringList, args);
        QFETCH(int, density);
        QFETCH(int, scale);
        const QString out = dir.filePath("room.png");
        const zaz::ProcessRun run = runTool(args << "--out" << out);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());

        const QImage image(out);
        // Each side is the base size times density times scale. Density 1 with scale 2 gives 828
        // by 642, and so does density 2 with scale 1.
        QCOMPARE(image.width(), 414 * density * scale);
        QCOMPARE(image.height(), 321 * density * scale);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        const QJsonObject spots = QJsonDocument::fromJson(run.out).object();
        // The reference room always uses the day palette and no pose, so the printed places must
        // depend on density alone, not on palette, pose, blink or scale.
        IsoRoom room(density, IsoPalette::day(), std::nullopt);
        room.render();
        QCOMPARE(spots.size(), qsizetype(room.spots().size()));
        for (const auto &[name, point] : room.spots()) {
            const QJsonObject spot = spots.value(QString::fromStdString(name)).toObject();
            QCOMPARE(spot.value("x").toDouble(), point.x);
            QCOMPARE(spot.value("y").toDouble(), point.y);
        }
    }

    // Only a file is replaced: a FIFO, a device node or a folder given by mistake stays.
    void replacesOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device node") << "device";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a device node") << "link";
    }
    void replacesOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        const QString out = dir.filePath("special-" + kind);
        const QByteArray name = QFile::encodeName(out);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(out));
        else if (kind == "link")
            QVERIFY(QFile::link("/dev/null", out));
        else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
        // lstat reads the path itself, so for the link row it records the link and not the node
        // the link points to.
        struct stat before { };
        QCOMPARE(::lstat(name.constData(), &before), 0);

        const zaz::ProcessRun run = runTool({"--out", out});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("not a regular file"), run.err.constData());
        struct stat after { };
        QCOMPARE(::lstat(name.constData(), &after), 0);
        // The same type bits and device numbers after the run show the special file was neither
        // replaced nor turned into a regular file.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }

    void reportsAnUnwritableOutput()
    {
        const QString out = dir.filePath("missing-folder/room.png");
        const zaz::ProcessRun run = runTool({"--out", out});
        QVERIFY(run.exitCode != 0);
        // The error must name the path as given, converted to the local 8-bit encoding so it can
        // be compared with the stderr bytes.
        QVERIFY(run.err.contains(out.toLocal8Bit()));
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRenderTool)
#include "test_render_tool.moc"
