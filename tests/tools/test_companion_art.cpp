/*
 * Checks the committed companion resources against their generator. Every named motion in the
 * animation JSON must list frames that load as 28 × 40 images with alpha and a duration of at
 * least 80, and the still mascot and menu faces must have their sizes. Writing the art afresh into
 * a temporary folder must reproduce each committed file byte for byte and leave no committed frame
 * ungenerated.
 */
#include "tests/support/files.h"
#include "tools/companion-art/companion_art_writer.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

namespace {

const QDir resources(QStringLiteral(ZAZ_RESOURCES_DIR));

// Paths of the files under `root`, relative to it, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    // Lists files only, recursing into subfolders. Paths are made relative so that lists from the
    // temporary folder and the resource folder name the same files alike.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestCompanionArt : public QObject {
    Q_OBJECT
private slots:
    void everyMotionPlaysFramesThatLoad()
    {
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(zaz::readAll(resources.filePath("data/animations-v1.9.json")), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isObject());
        const QJsonObject motions = doc.object();
        for (const char *name : {"default", "idle-cheerful", "idle-standard", "idle-sleepy", "snack", "morning", "day",
                 "lunch", "evening", "night"}) {
            // A missing motion or a missing frames key gives an empty array, so the check below
            // catches an absent motion as well as an empty one.
            const QJsonArray frames = motions.value(name).toObject().value("frames").toArray();
            QVERIFY2(!frames.isEmpty(), name);
            for (const QJsonValue &frame : frames) {
                const QString file = frame.toObject().value("file").toString();
                const QImage image(resources.filePath(file));
                QVERIFY2(!image.isNull(), qPrintable(file));
                QCOMPARE(image.size(), QSize(28, 40));
                QVERIFY(image.hasAlphaChannel());
                QVERIFY2(frame.toObject().value("duration").toDouble() >= 80, qPrintable(file));
            }
        }
    }

    void stillImagesHaveTheirSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        // The mascot is the idle frame written again, so it shares the frames' size.
        QTest::newRow("still mascot") << "assets/ruvove-mascot.png" << QSize(28, 40);
        for (const char *face : {"default", "cheerful", "sleepy"}) {
            const QString base = QStringLiteral("assets/menubar/face-%1").arg(face);
            QTest::newRow(qPrintable(base)) << base + ".png" << QSize(18, 18);
            // The @2x twin is the same canvas encoded at scale 2, hence twice each side.
            QTest::newRow(qPrintable(base + "@2x")) << base + "@2x.png" << QSize(36, 36);
        }
    }
    void stillImagesHaveTheirSizes()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QImage image(resources.filePath(file));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
    }

    // The committed resources are the generator's output: regenerate and compare bytes,
    // and let no committed frame outlive the art it came from.
    void committedFilesAreTheGeneratorsOutput()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const auto error = writeCompanionArt(out.path());
        QVERIFY2(!error, error ? qPrintable(*error) : "");
        const QStringList generated = filesUnder(out.path());
        // Guards against an empty output, where the byte comparison below would check nothing and
        // pass.
        QVERIFY(generated.contains("data/animations-v1.9.json"));
        for (const QString &file : generated)
            QVERIFY2(zaz::readAll(out.filePath(file)) == zaz::readAll(resources.filePath(file)), qPrintable(file));
        // The reverse direction: a file left in frames with no recipe behind it fails here and
        // must be deleted from the resources.
        for (const QString &file : filesUnder(resources.filePath("frames")))
            QVERIFY2(generated.contains("frames/" + file), qPrintable("stale frames/" + file));
    }
};

QTEST_GUILESS_MAIN(TestCompanionArt)
#include "test_companion_art.moc"
