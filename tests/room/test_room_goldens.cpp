/*
 * Renders the room that each reference PNG's file name describes and compares its canvas bytes
 * with the picture's pixels, one test row per file. The file name gives the palette, density, pose
 * and blink. When any pixel differs, the fresh rendering is saved beside the current directory and
 * the failure reports how many pixels differ and where the first one is.
 */
#include "golden_name.h"
#include "room/iso_room.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace zaz;

// Reference pictures, compared byte for byte with a fresh rendering (the canvas bytes,
// not the PNG encoding). After a deliberate change of the picture, regenerate them with
//   cmake --build build --target update-room-goldens
// and look at every picture before committing it.
class TestRoomGoldens : public QObject {
    Q_OBJECT
private slots:
    void matchesTheReference_data()
    {
        QTest::addColumn<QString>("fileName");
        const QDir dir(QStringLiteral(ZAZ_TEST_DATA_DIR "/golden"));
        const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        // Fails when the golden folder is empty or missing, so the test cannot pass by checking
        // nothing.
        QVERIFY2(!files.isEmpty(), "no reference pictures found");
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void matchesTheReference()
    {
        QFETCH(QString, fileName);
        const std::optional<GoldenName> name = GoldenName::parse(fileName);
        QVERIFY2(name, "the file name does not say which room it shows");
        // Any palette name other than night or evening falls back to day.
        const IsoPalette &palette = name->palette == "night" ? IsoPalette::night()
            : name->palette == "evening"                     ? IsoPalette::evening()
                                                             : IsoPalette::day();
        IsoRoom room(name->density, palette, name->pose, name->blink);
        const PixelCanvas canvas = room.render();

        QImage reference(QStringLiteral(ZAZ_TEST_DATA_DIR "/golden/") + fileName);
        QVERIFY2(!reference.isNull(), "cannot read the reference picture");
        // After conversion every pixel is four bytes, in the same order as the canvas bytes it is
        // compared with.
        reference = reference.convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(reference.width(), canvas.width());
        QCOMPARE(reference.height(), canvas.height());

        qsizetype differing = 0;
        QString first;
        for (int y = 0; y < reference.height(); ++y) {
            const uchar *expected = reference.constScanLine(y);
            // Canvas rows are packed, so row y starts at y times width times 4 bytes; row 2 of a
            // width of 414 starts at 3312. size_t keeps large pictures from overflowing int.
            const std::uint8_t *actual = canvas.data().data() + std::size_t(y) * std::size_t(canvas.width()) * 4;
            for (int x = 0; x < reference.width(); ++x) {
                if (std::memcmp(expected + x * 4, actual + x * 4, 4) == 0)
                    continue;
                // Every differing pixel is counted, but only the first one's position is kept.
                if (differing++ == 0)
                    first = QString("first at %1, %2").arg(x).arg(y);
            }
        }
        if (differing > 0) {
            // The rendering goes into the working directory under the reference's name with
            // .actual.png added.
            const QString actualFile = QDir::current().filePath(fileName + ".actual.png");
            canvas.image().save(actualFile);
            QFAIL(qPrintable(QString("%1 pixels differ (%2); this rendering is in %3. If the change is "
                                     "deliberate: cmake --build build --target update-room-goldens")
                                 .arg(differing)
                                 .arg(first, actualFile)));
        }
    }
};

QTEST_APPLESS_MAIN(TestRoomGoldens)
#include "test_room_goldens.moc"
