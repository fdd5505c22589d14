#include "room/iso_room.h"
#include "tests/support/processes.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

zaz::ProcessRun runTool(const QStringList &args)
{
    return zaz::runProcess(QStringLiteral(ZAZ_RENDER_TOOL), args);
}

} // namespace

class TestRenderTool : public QObject {
    Q_OBJECT
private:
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
        QTest::newRow("value missing") << QStringList{"--out", "OUT", "--palette"};
        QTest::newRow("stray argument") << QStringList{"room.png", "--out", "OUT"};
        QTest::newRow("no output") << QStringList{"--palette", "day"};
    }
    void refusesWrongOptions()
    {
        QFETCH(QStringList, args);
        const QString out = dir.filePath("refused.png");
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        const zaz::ProcessRun run = runTool(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.startsWith("zaz-render: "));
        QVERIFY(run.out.isEmpty());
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
        QCOMPARE(image.width(), 414 * density * scale);
        QCOMPARE(image.height(), 321 * density * scale);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        const QJsonObject spots = QJsonDocument::fromJson(run.out).object();
        IsoRoom room(density, IsoPalette::day(), std::nullopt);
        room.render();
        QCOMPARE(spots.size(), qsizetype(room.spots().size()));
        for (const auto &[name, point] : room.spots()) {
            const QJsonObject spot = spots.value(QString::fromStdString(name)).toObject();
            QCOMPARE(spot.value("x").toDouble(), point.x);
            QCOMPARE(spot.value("y").toDouble(), point.y);
        }
    }

    void reportsAnUnwritableOutput()
    {
        const QString out = dir.filePath("missing-folder/room.png");
        const zaz::ProcessRun run = runTool({"--out", out});
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.err.contains(out.toLocal8Bit()));
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRenderTool)
#include "test_render_tool.moc"
