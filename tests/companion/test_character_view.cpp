/*
 * Tests CharacterView, the widget that shows a FlipBook's current picture. It checks where
 * pixelArtRect places the art for a view size and device-pixel ratio, and that the drawn frames
 * keep every art pixel as a sharp square. It also checks that a press, drag and release becomes
 * either an open request or a move of the enclosing window, and that a new view is already playing
 * the default motion. Each view is built over an ArtFixture folder and a ManualTime clock.
 */
#include "companion/character_view.h"
#include "companion/pixel_art_fit.h"
#include "flip_book_fixtures.h"

#include <QtTest>

using namespace zaz;

namespace {

// A 28 × 40 checkerboard: every art pixel differs from its four neighbours, so a blurred
// or unevenly scaled picture cannot match.
QImage checkerboard()
{
    QImage image(ArtFixture::artSize, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? QColor(200, 30, 40) : QColor(20, 60, 220));
    }
    return image;
}

std::unique_ptr<CharacterView> viewOf(const ArtFixture &art, ManualTime &time, QWidget *parent = nullptr)
{
    // The one default motion shows frames/red.png, so a test changes what is drawn by overwriting
    // that file.
    return std::make_unique<CharacterView>(art.flipBook({{"default", {{{"frames/red.png", 100}}}}}, time), parent);
}

} // namespace

class TestCharacterView : public QObject {
    Q_OBJECT
private slots:
    void fitsPixelArt_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("drawn");
        // Scale 4 is the smaller of 112/28 = 4 and 161/40 = 4 (floored), giving 112 × 160; the one
        // spare row halves to 0.5 and rounds down to 0.
        QTest::newRow("small ×4") << QSizeF(112, 161) << 1.0 << QRectF(0, 0, 112, 160);
        // In device pixels the view is 336 × 482, so the scale is 12 and the art is 336 × 480. The
        // 2 spare device rows put it 1 device pixel down, which is 0.5 logical.
        QTest::newRow("large ×12 at ratio 2") << QSizeF(168, 241) << 2.0 << QRectF(0, 0.5, 168, 240);
        // 180 × 241.5 device pixels give scale 6, so the art is 168 × 240 device, or 112 × 160
        // logical. The 12 spare device columns centre it 6 device pixels in, which is 4 logical.
        QTest::newRow("ratio 1.5 centres on a device pixel") << QSizeF(120, 161) << 1.5 << QRectF(4, 0, 112, 160);
        QTest::newRow("odd margin rounds down") << QSizeF(115, 165) << 1.0 << QRectF(1, 2, 112, 160);
        // Below one device pixel per art pixel the art shrinks proportionally: half width gives 14
        // × 20, centred 10 down.
        QTest::newRow("too small: proportional") << QSizeF(14, 40) << 1.0 << QRectF(0, 10, 14, 20);
        QTest::newRow("empty view") << QSizeF(0, 0) << 1.0 << QRectF();
    }
    void fitsPixelArt()
    {
        QFETCH(QSizeF, view);
        QFETCH(qreal, ratio);
        QFETCH(QRectF, drawn);
        QCOMPARE(pixelArtRect(view, ratio, ArtFixture::artSize), drawn);
    }

    // Each art pixel must become an even block of device pixels, at every companion size.
    void drawsEveryArtPixelAsAnEvenSquare_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scaleAtRatio1");
        QTest::addColumn<int>("scaleAtRatio2");
        QTest::newRow("small") << QSize(112, 161) << 4 << 8;
        QTest::newRow("standard") << QSize(140, 201) << 5 << 10;
        QTest::newRow("large") << QSize(168, 241) << 6 << 12;
    }
    void drawsEveryArtPixelAsAnEvenSquare()
    {
        QFETCH(QSize, size);
        QFETCH(int, scaleAtRatio1);
        QFETCH(int, scaleAtRatio2);
        ArtFixture art;
        const QImage board = checkerboard();
        art.write("frames/red.png", board);
        ManualTime time{QDateTime()};
        auto view = viewOf(art, time);
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        const qreal ratio = view->devicePixelRatioF();
        // Expected scales are tabled only for ratios 1 and 2.
        if (ratio != 1 && ratio != 2)
            QSKIP("runs at device-pixel ratios 1 and 2");
        const int scale = ratio == 1 ? scaleAtRatio1 : scaleAtRatio2;
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shot.size(), size * ratio);
        // The art is centred in the shot with the leftover device pixels halved and rounded down.
        const QPoint origin((shot.width() - board.width() * scale) / 2, (shot.height() - board.height() * scale) / 2);
        for (int y = 0; y < board.height() * scale; ++y) {
            for (int x = 0; x < board.width() * scale; ++x) {
                // Integer division maps every device pixel in a scale × scale block back to the
                // same art pixel.
                if (shot.pixel(origin + QPoint(x, y)) != board.pixel(x / scale, y / scale))
                    QFAIL(qPrintable(QString("device pixel %1,%2 is not art pixel %3,%4")
                                         .arg(origin.x() + x)
                                         .arg(origin.y() + y)
                                         .arg(x / scale)
                                         .arg(y / scale)));
            }
        }
    }

    void pressDragAndRelease_data()
    {
        QTest::addColumn<bool>("allowsWindowDrag");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QPoint>("windowMove");
        QTest::newRow("click") << true << Qt::LeftButton << QPoint() << true << QPoint();
        QTest::newRow("drag moves the window") << true << Qt::LeftButton << QPoint(30, -20) << false << QPoint(30, -20);
        // Within the platform's drag distance (10 px unless the desktop says otherwise).
        QTest::newRow("a trembling click is a click") << true << Qt::LeftButton << QPoint(4, -3) << true << QPoint();
        // With window drag off, the pointer's travel is ignored and the release still counts as a
        // click.
        QTest::newRow("drag not allowed is a click") << false << Qt::LeftButton << QPoint(30, -20) << true << QPoint();
        QTest::newRow("click without drag allowed") << false << Qt::LeftButton << QPoint() << true << QPoint();
        QTest::newRow("right button ignored") << true << Qt::RightButton << QPoint(30, -20) << false << QPoint();
    }
    void pressDragAndRelease()
    {
        QFETCH(bool, allowsWindowDrag);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, drag);
        QFETCH(bool, opens);
        QFETCH(QPoint, windowMove);
        ArtFixture art;
        // The view sits inside a frameless window, as the companion's does.
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(200, 200, 240, 221);
        ManualTime time{QDateTime()};
        auto view = viewOf(art, time, &window);
        // The view sits away from the window's corner, so view-local and window coordinates
        // differ.
        view->setGeometry(100, 60, 112, 161);
        view->allowsWindowDrag = allowsWindowDrag;
        int opened = 0;
        view->onOpen = [&] { ++opened; };
        int dragsStarted = 0;
        int dragsFinished = 0;
        view->onDragStarted = [&] { ++dragsStarted; };
        view->onDragFinished = [&] { ++dragsFinished; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();

        // The pointer moves on the screen; each event's point is local to the view, which
        // may have moved with its window since the last one.
        const QPoint grab = view->mapToGlobal(QPoint(20, 30));
        const auto local = [&](QPoint global) { return view->mapFromGlobal(global); };
        QTest::mousePress(view.get(), button, {}, local(grab));
        if (!drag.isNull()) {
            // The halfway move comes first; each position is mapped after the window may already
            // have followed the previous one.
            QTest::mouseMove(view.get(), local(grab + drag / 2));
            QTest::mouseMove(view.get(), local(grab + drag));
        }
        QTest::mouseRelease(view.get(), button, {}, local(grab + drag));

        QCOMPARE(opened, opens ? 1 : 0);
        // The window must move by exactly the pointer's travel, keeping the grabbed point under
        // the pointer.
        QCOMPARE(window.pos() - start, windowMove);
        // In these rows the drag callbacks fire once each exactly when the window moved, and not
        // at all on a click.
        const int drags = windowMove.isNull() ? 0 : 1;
        QCOMPARE(dragsStarted, drags);
        QCOMPARE(dragsFinished, drags);
    }

    void startsWithTheDefaultMotion()
    {
        ArtFixture art;
        ManualTime time{QDateTime()};
        auto view = viewOf(art, time);
        QCOMPARE(view->currentMotion(), QString("default"));
        QVERIFY(view->flipBook().isRunning());
    }
};

QTEST_MAIN(TestCharacterView)
#include "test_character_view.moc"
