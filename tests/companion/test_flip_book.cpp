/*
 * Checks that FlipBook plays named motions as looping, timed frame lists on a ManualTime clock,
 * and that readPictureFile decodes pictures. ArtFixture writes solid-colour frame files, resolves
 * frame names to paths and builds books, and shownColour samples the picture shown; the tests
 * expect gray where no frame plays. The cases cover picking and falling back between motions, the
 * shortest frame time, frame order and looping, stop and resume, redraw notifications, and reading
 * the program's own pictures without loading Qt image plugins.
 */
#include "base/resource_path.h"
#include "companion/picture_file.h"
#include "flip_book_fixtures.h"

#include <QtTest>

using namespace zaz;

using std::chrono::milliseconds;

namespace {

// Motion name to a list of frame path and millisecond pairs. empty has no frames; ghost names only
// missing files; patchy has a missing file before blue; piped has a FIFO in place of the first
// image; hold repeats red twice before green.
AnimationTable fixtureMotions()
{
    return {
        {"default", {{{"frames/green.png", 100}}}},
        {"wave", {{{"frames/red.png", 100}, {"frames/green.png", 200}, {"frames/blue.png", 300}}}},
        {"empty", {}},
        {"ghost", {{{"frames/none.png", 100}, {"frames/gone.png", 100}}}},
        {"patchy", {{{"frames/none.png", 100}, {"frames/blue.png", 150}}}},
        {"piped", {{{"frames/pipe.png", 100}, {"frames/blue.png", 150}}}},
        {"hold", {{{"frames/red.png", 100}, {"frames/red.png", 100}, {"frames/green.png", 100}}}},
    };
}

// Whether an image-format plugin of Qt's is loaded in this process.
bool imagePluginLoaded()
{
    // Reads the Linux process memory map and looks for Qt's imageformats plugin directory among
    // the mapped files; if the file cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestFlipBook : public QObject {
    Q_OBJECT
private slots:
    // First of all, because the cases after it write pictures, and Qt's image writer loads
    // every image plugin. The program's own pictures are read without any: a plugin once
    // loaded stays mapped for the rest of the run, with the libraries it uses.
    void ourPicturesLoadNoImagePlugin()
    {
        // Without /proc the map cannot be read, so the case is skipped and not failed.
        if (!QFile::exists("/proc/self/maps"))
            QSKIP("no /proc/self/maps to see the loaded libraries in");
        // Checked before and after decoding the program's own picture, so the plugin count stays
        // untouched by readPictureFile.
        QVERIFY(!imagePluginLoaded());
        const std::optional<QString> mascot = resource("assets/ruvove-mascot.png");
        QVERIFY(mascot);
        QCOMPARE(readPictureFile(*mascot).size(), ArtFixture::artSize);
        QVERIFY(!imagePluginLoaded());
        // Where Qt has image plugins, guessing the format loads them.
        if (QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats").isEmpty())
            return;
        QFile file(*mascot);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // fromData has to guess the format, which loads the plugins; seeing them afterwards shows
        // the map check can detect a load.
        QVERIFY(!QImage::fromData(file.readAll()).isNull());
        QVERIFY(imagePluginLoaded());
    }

    // By the decoder the suffix names; where that fails, by the content.
    void picturesAreReadBySuffixOrContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("read");
        QTest::newRow("PNG named .png") << "frame.png" << true << true;
        QTest::newRow("PNG named .jpg") << "frame.jpg" << true << true;
        QTest::newRow("PNG named .PNG") << "frame.PNG" << true << true;
        QTest::newRow("PNG without a suffix") << "frame" << true << true;
        QTest::newRow("text named .png") << "notes.png" << false << false;
    }
    void picturesAreReadBySuffixOrContent()
    {
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QFETCH(bool, read);
        ArtFixture art;
        // The fixture's locator turns a frame name into a path inside its directory; it is
        // dereferenced unchecked because the fixture always has art.
        const QString path = *art.locator()(name);
        if (picture) {
            // Written under a temporary name and then renamed, so the file's content does not
            // follow the name it ends up with.
            art.writeSolid(name + ".tmp", Qt::red);
            QVERIFY(QFile::rename(path + ".tmp", path));
        } else {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture\n");
        }
        const QImage image = readPictureFile(path);
        QCOMPARE(!image.isNull(), read);
        if (read)
            QCOMPARE(image.pixelColor(3, 4), QColor(Qt::red));
    }

    // A frame is held at least 80 ms: 30, 0 and negative durations all show for 80. Fractions
    // round to the nearest millisecond (120.6 gives 121), and a huge value is clamped to the int
    // maximum a timer can take.
    void framesStayAtLeastTheShortestTime_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<qint64>("shownMs");
        QTest::newRow("30 ms") << 30.0 << qint64(80);
        QTest::newRow("250 ms") << 250.0 << qint64(250);
        QTest::newRow("zero") << 0.0 << qint64(80);
        QTest::newRow("negative") << -40.0 << qint64(80);
        QTest::newRow("fractional rounds") << 120.6 << qint64(121);
        QTest::newRow("beyond a timer's range") << 1e300 << qint64(std::numeric_limits<int>::max());
    }
    void framesStayAtLeastTheShortestTime()
    {
        QFETCH(double, duration);
        QFETCH(qint64, shownMs);
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto book = art.flipBook({{"default", {{{"frames/red.png", duration}, {"frames/green.png", 100}}}}}, time);
        book->play("default");
        // One millisecond short of the expected time the first frame still shows, and the last
        // millisecond brings the second, so the hold time is exact.
        time.advance(milliseconds(shownMs - 1));
        QCOMPARE(shownColour(*book), QColor(Qt::red));
        time.advance(milliseconds(1));
        QCOMPARE(shownColour(*book), QColor(Qt::green));
    }

    // Unknown names fall back to default and stay still if there is none. A motion with no frames,
    // or whose images are all missing, stays still. Frames that cannot be read, missing files or a
    // FIFO, are skipped.
    void playChoosesTheMotion_data()
    {
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<bool>("running");
        QTest::newRow("known") << true << "wave"
                               << "wave" << QColor(Qt::red) << true;
        QTest::newRow("unknown plays default") << true << "unknown"
                                               << "default" << QColor(Qt::green) << true;
        QTest::newRow("unknown without default is still") << false << "unknown"
                                                          << "default" << QColor(Qt::gray) << false;
        QTest::newRow("empty motion is still") << true << "empty"
                                               << "empty" << QColor(Qt::gray) << false;
        QTest::newRow("all images missing is still") << true << "ghost"
                                                     << "ghost" << QColor(Qt::gray) << false;
        QTest::newRow("missing image skipped") << true << "patchy"
                                               << "patchy" << QColor(Qt::blue) << true;
        QTest::newRow("FIFO in place of an image skipped") << true << "piped"
                                                           << "piped" << QColor(Qt::blue) << true;
    }
    void playChoosesTheMotion()
    {
        QFETCH(bool, withDefault);
        QFETCH(QString, requested);
        QFETCH(QString, current);
        QFETCH(QColor, shown);
        QFETCH(bool, running);
        ArtFixture art;
        AnimationTable motions = fixtureMotions();
        if (!withDefault)
            motions.remove("default");
        ManualTime time{QDateTime()};
        auto book = art.flipBook(motions, time);
        book->play("wave");
        time.advance(milliseconds(60));
        // The switch comes 60 ms into wave's first frame, so the new motion's timing starts from
        // the switch and not from the old frame's end.
        book->play(requested);
        QCOMPARE(book->currentMotion(), current);
        QCOMPARE(shownColour(*book), shown);
        QCOMPARE(book->isRunning(), running);
        // The old motion's frame would end at 100 ms; the new one shows at least until 140.
        time.advance(milliseconds(50));
        QCOMPARE(shownColour(*book), shown);
    }

    // Every name resolves to nothing, so no frame can be read: the book still records the
    // requested motion but shows nothing and does not run.
    void withoutAnyArtNothingIsShown()
    {
        ManualTime time{QDateTime()};
        FlipBook book(
            fixtureMotions(), [](const QString &) { return std::optional<QString>(); }, time.oneShotTimer());
        book.play("wave");
        QVERIFY(book.currentImage().isNull());
        QVERIFY(!book.isRunning());
        QCOMPARE(book.currentMotion(), QString("wave"));
    }

    // Wave frames last 100, 200 and 300 ms and then wrap to red; each is checked one millisecond
    // before and exactly at its end.
    void loopsThroughTheFramesInOrder()
    {
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto book = art.flipBook(fixtureMotions(), time);
        book->play("wave");
        const QList<std::pair<QColor, int>> expected = {
            {Qt::red, 100}, {Qt::green, 200}, {Qt::blue, 300}, {Qt::red, 100}, {Qt::green, 200}};
        for (const auto &[colour, ms] : expected) {
            QCOMPARE(shownColour(*book), colour);
            time.advance(milliseconds(ms - 1));
            QCOMPARE(shownColour(*book), colour);
            time.advance(milliseconds(1));
        }
        // Playing the motion already running, now on blue, restarts it at its first frame.
        book->play("wave");
        QCOMPARE(shownColour(*book), QColor(Qt::red));
    }

    void stopKeepsThePictureAndResumeContinues()
    {
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto book = art.flipBook(fixtureMotions(), time);
        book->play("wave");

        // While running, resume changes nothing: the first frame still ends at 100 ms.
        time.advance(milliseconds(50));
        book->resume();
        time.advance(milliseconds(50));
        QCOMPARE(shownColour(*book), QColor(Qt::green));

        // Stop freezes the picture in place; a full second later green still shows and no frame
        // advances.
        book->stop();
        time.advance(milliseconds(1000));
        QVERIFY(!book->isRunning());
        QCOMPARE(shownColour(*book), QColor(Qt::green));

        // Resume goes straight to the next frame instead of finishing the stopped one, and blue
        // then gets its full 300 ms.
        book->resume();
        QVERIFY(book->isRunning());
        QCOMPARE(shownColour(*book), QColor(Qt::blue));
        time.advance(milliseconds(300));
        QCOMPARE(shownColour(*book), QColor(Qt::red));
    }

    // empty has no frames, so there is nothing to resume and the book stays still.
    void stillPictureCannotBeResumed()
    {
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto book = art.flipBook(fixtureMotions(), time);
        book->play("empty");
        book->resume();
        QVERIFY(!book->isRunning());
        QCOMPARE(shownColour(*book), QColor(Qt::gray));
    }

    // Only a different picture asks for a redraw: a one-frame loop repaints once, and a
    // file repeated in a row is the same picture.
    void announcesOnlyPictureChanges()
    {
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto book = art.flipBook(fixtureMotions(), time);
        int changes = 0;
        book->onImageChanged = [&] { ++changes; };

        // A one-frame motion loops every 100 ms, yet after 350 ms only the first picture counted
        // as a change.
        book->play("default");
        time.advance(milliseconds(350));
        QCOMPARE(changes, 1);
        QVERIFY(book->isRunning());

        // Switching to hold shows red at once, the second change. The repeated red at 100 ms adds
        // none, and green at 200 ms is the third.
        book->play("hold");
        time.advance(milliseconds(100));
        QCOMPARE(changes, 2);
        time.advance(milliseconds(100));
        QCOMPARE(changes, 3);
        QCOMPARE(shownColour(*book), QColor(Qt::green));
    }
};

QTEST_MAIN(TestFlipBook)
#include "test_flip_book.moc"
