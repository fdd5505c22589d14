/*
 * Tests the animation file reader. parseAnimationFile turns JSON bytes into an AnimationTable of
 * named motions, each a list of frames with a file path and a duration, and readAnimationFile does
 * the same from a path on disk. The data-driven rows pin down what the parser accepts, such as one
 * leading UTF-8 byte-order mark and unknown keys. They also show that any structural or
 * strict-JSON defect yields an empty table rather than a partial one. Further tests cover finding
 * the resource folder and check that the bundled file supplies every motion an event can ask for,
 * with 28 × 40 frames.
 */
#include "base/resource_path.h"
#include "companion/animation_file.h"
#include "companion/companion_event.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

using namespace zaz;

namespace {

// The reference input holds two motions. One has a fractional duration, which must survive parsing
// as 30.5. The other has no frames and still counts as a valid motion.
const QByteArray validFile = R"({
  "default": {"frames": [{"file": "frames/a.png", "duration": 120}, {"file": "frames/b.png", "duration": 30.5}]},
  "empty": {"frames": []}
})";

// The table that validFile must parse to; the frameless motion maps to a default-constructed
// entry.
AnimationTable validTable()
{
    return {{"default", {{{"frames/a.png", 120}, {"frames/b.png", 30.5}}}}, {"empty", {}}};
}

// Puts the candidate motion beside a valid default motion, so any rejection can only come from the
// candidate.
QByteArray withValidMotion(const QByteArray &otherMotion)
{
    return R"({"default": {"frames": [{"file": "frames/a.png", "duration": 120}]}, "other": )" + otherMotion + "}";
}

} // namespace

class TestAnimationFile : public QObject {
    Q_OBJECT
private slots:
    void acceptsWellFormedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << validFile;
        // A single UTF-8 byte-order mark before the JSON is skipped.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + validFile;
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"version": {"frames": [], "loop": true},
            "default": {"frames": [{"file": "frames/a.png", "duration": 120, "tint": "red"},
                                   {"file": "frames/b.png", "duration": 30.5}]},
            "empty": {"frames": []}})");
    }
    void acceptsWellFormedFiles()
    {
        QFETCH(QByteArray, bytes);
        AnimationTable table = parseAnimationFile(bytes);
        // The unknown-keys row adds a motion named version, which is well formed and so is parsed.
        // Removing it lets every row share one expected table.
        table.remove("version");
        QCOMPARE(table, validTable());
    }

    // One defect anywhere rejects the whole file, valid motions included.
    void rejectsTheWholeFileOnAnyDefect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Only one UTF-8 mark at the very start is skipped. A second mark, a mark after whitespace
        // and a UTF-16 mark all leave bytes that the JSON reader refuses.
        QTest::newRow("two byte-order marks") << "\xEF\xBB\xBF\xEF\xBB\xBF" + validFile;
        QTest::newRow("mark after a space") << " \xEF\xBB\xBF" + validFile;
        QTest::newRow("UTF-16 byte-order mark") << "\xFF\xFE" + validFile;
        // Dropping the last three bytes cuts off the closing braces.
        QTest::newRow("malformed") << validFile.left(validFile.size() - 3);
        QTest::newRow("trailing comma") << QByteArray(R"({"default": {"frames": []},})");
        QTest::newRow("text after the object") << validFile + "x";
        QTest::newRow("top level is an array") << QByteArray(R"([{"frames": []}])");
        QTest::newRow("motion is not an object") << withValidMotion("[]");
        QTest::newRow("frames missing") << withValidMotion(R"({"frame": []})");
        QTest::newRow("frames not an array") << withValidMotion(R"({"frames": {}})");
        QTest::newRow("frame not an object") << withValidMotion(R"({"frames": ["frames/a.png"]})");
        QTest::newRow("duration missing") << withValidMotion(R"({"frames": [{"file": "frames/a.png"}]})");
        QTest::newRow("file missing") << withValidMotion(R"({"frames": [{"duration": 100}]})");
        QTest::newRow("duration is text")
            << withValidMotion(R"({"frames": [{"file": "frames/a.png", "duration": "100"}]})");
        QTest::newRow("duration is null")
            << withValidMotion(R"({"frames": [{"file": "frames/a.png", "duration": null}]})");
        QTest::newRow("file is a number") << withValidMotion(R"({"frames": [{"file": 7, "duration": 100}]})");
        // Malformed JSON that a lenient reader lets through.
        QTest::newRow("number without a leading digit")
            << withValidMotion(R"({"frames": [{"file": "frames/a.png", "duration": .5}]})");
        QTest::newRow("number ending in a point")
            << withValidMotion(R"({"frames": [{"file": "frames/a.png", "duration": 1.}]})");
        QTest::newRow("raw tab in a string")
            << withValidMotion("{\"frames\": [{\"file\": \"frames/a\t.png\", \"duration\": 100}]}");
    }
    void rejectsTheWholeFileOnAnyDefect()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(parseAnimationFile(bytes).isEmpty());
    }

    void readsFromDisk()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("animations.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(validFile);
        file.close();
        QCOMPARE(readAnimationFile(file.fileName()), validTable());
        // A missing file, a directory and an absent path each give an empty table.
        QVERIFY(readAnimationFile(dir.filePath("missing.json")).isEmpty());
        QVERIFY(readAnimationFile(dir.path()).isEmpty());
        QVERIFY(readAnimationFile(std::nullopt).isEmpty());
        // A FIFO in its place is refused at once, not waited on for a writer.
        const QString fifo = dir.filePath("fifo.json");
        // mkfifo must succeed here, or the next check would be testing a missing file instead of a
        // FIFO.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(readAnimationFile(fifo).isEmpty());
    }

    void findsTheResourceFolder()
    {
        QTemporaryDir root;
        const QString buildTree = root.filePath("source/resources");
        const QString prefix = root.filePath("prefix");
        QVERIFY(QDir().mkpath(buildTree));
        QVERIFY(QDir().mkpath(prefix + "/bin"));

        // With no share/zaz beside the given bin folder, the build-tree folder is chosen.
        QCOMPARE(findResourceDirectory(prefix + "/bin", buildTree), buildTree);
        QVERIFY(QDir().mkpath(prefix + "/share/zaz"));
        // Once share/zaz exists beside the bin folder, it takes precedence over the build tree.
        QCOMPARE(findResourceDirectory(prefix + "/bin", buildTree), prefix + "/share/zaz");
        QCOMPARE(findResourceDirectory(QString(), root.filePath("nowhere")), std::nullopt);
    }

    // The program's own file must load, and offer every motion an event can ask for at
    // any hour, with frames drawn to the 28 × 40 pixel-art size.
    void shippedFileCoversEveryEvent()
    {
        const AnimationTable &shipped = bundledAnimations();
        QVERIFY(!shipped.isEmpty());

        QSet<QString> asked = {"default"};
        const QList<CompanionEvent> events = {CompanionEvent::focusMilestone(50), CompanionEvent::focusMilestone(10),
            CompanionEvent::reminderDue("x"), CompanionEvent::greeting(), CompanionEvent::focusStarted(),
            CompanionEvent::focusPaused(), CompanionEvent::focusResumed(), CompanionEvent::focusCancelled(),
            CompanionEvent::focusFinished(), CompanionEvent::summoned()};
        // Each event is asked at half past every hour, since the motion it picks may depend on the
        // time. The set drops the duplicates.
        for (int hour = 0; hour < 24; ++hour) {
            for (const CompanionEvent &event : events)
                asked.insert(event.motion(QDateTime(QDate(2026, 3, 5), QTime(hour, 30))));
        }
        for (const QString &name : std::as_const(asked)) {
            QVERIFY2(shipped.contains(name), qPrintable(name));
            QVERIFY2(!shipped.value(name).frames.isEmpty(), qPrintable(name));
            for (const AnimationFrame &frame : shipped.value(name).frames)
                QCOMPARE(QImage(resource(frame.file).value_or(QString())).size(), QSize(28, 40));
        }
        QCOMPARE(QImage(resource("assets/ruvove-mascot.png").value_or(QString())).size(), QSize(28, 40));
    }
};

QTEST_GUILESS_MAIN(TestAnimationFile)
#include "test_animation_file.moc"
