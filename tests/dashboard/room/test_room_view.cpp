#include "dashboard/room/room_view.h"
#include "room/iso_room.h"
#include "tests/support/manual_time.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>

using namespace std::chrono_literals;
using namespace zaz;

Q_DECLARE_METATYPE(ActorPose)

namespace {

// Where the dashboard puts the room: 440 × 322 points, 14 in from the left, 34 down.
const QRect roomFrame(14, 34, 440, 322);

QDateTime at(int hour)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, 0));
}

const IsoPalette &paletteFor(int hour)
{
    const QString name = RoomViewModel::paletteName(hour);
    return name == "night" ? IsoPalette::night() : name == "evening" ? IsoPalette::evening() : IsoPalette::day();
}

// The room view inside a window, where the dashboard has it, on manual time.
struct Fixture {
    explicit Fixture(int hour = 10) : time(at(hour))
    {
        window.resize(468, 400);
        room = new RoomView(time, &window);
        room->setGeometry(roomFrame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    qreal ratio() const { return room->devicePixelRatioF(); }
    int density() const { return std::max(1, int(std::floor(ratio() + 1e-6))); }

    ManualTime time;
    QWidget window;
    RoomView *room = nullptr;
};

// The room as IsoRoom paints it, on the background, checked pixel by pixel in a grab of the
// window: one canvas pixel per device pixel, centred in the view on whole device pixels. At
// a fractional ratio the background is as large as at the whole ratio below, centred, and
// the rest of the view has the window's colour.
// Where the bubble is shown, the room is not checked.
void verifyPicture(Fixture &f, int hour, ActorPose pose, bool blink)
{
    const QRectF bubble =
        f.room->bubble().isVisible() ? QRectF(f.room->bubble().geometry().translated(roomFrame.topLeft())) : QRectF();
    const qreal r = f.ratio();
    const int density = f.density();
    const QImage grab = f.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    IsoRoom room(density, paletteFor(hour), pose, blink);
    const PixelCanvas canvas = room.render();
    const QRgb background = RoomViewModel::darkBackground(hour) ? qRgb(26, 26, 26) : qRgb(237, 232, 242);

    // The device pixels wholly inside the view.
    const int left = int(std::ceil(roomFrame.left() * r)), top = int(std::ceil(roomFrame.top() * r));
    const int right = int(std::floor((roomFrame.right() + 1) * r)),
              bottom = int(std::floor((roomFrame.bottom() + 1) * r));
    const int originX = int(std::floor(roomFrame.left() * r + (roomFrame.width() * r - canvas.width()) / 2));
    const int originY = int(std::floor(roomFrame.top() * r + (roomFrame.height() * r - canvas.height()) / 2));
    const QRect backdrop(
        int(std::floor(roomFrame.left() * r + (roomFrame.width() * r - roomFrame.width() * density) / 2)),
        int(std::floor(roomFrame.top() * r + (roomFrame.height() * r - roomFrame.height() * density) / 2)),
        roomFrame.width() * density, roomFrame.height() * density);
    const QRgb margin = f.window.palette().color(QPalette::Window).rgb();
    // The picture lies wholly in the view.
    QVERIFY(originX >= left && originX + canvas.width() <= right);
    QVERIFY(originY >= top && originY + canvas.height() <= bottom);

    int wrong = 0;
    QString first;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (bubble.intersects(QRectF(x / r, y / r, 1 / r, 1 / r)))
                continue;
            const std::optional<RGB> painted = canvas.get(x - originX, y - originY);
            const QRgb expected = painted ? qRgb(painted->r, painted->g, painted->b)
                : backdrop.contains(x, y) ? background
                                          : margin;
            if (grab.pixel(x, y) != expected && wrong++ == 0)
                first = QString("(%1, %2): %3 instead of %4")
                            .arg(x)
                            .arg(y)
                            .arg(grab.pixel(x, y), 0, 16)
                            .arg(expected, 0, 16);
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QString("%1 wrong pixels, first at %2").arg(wrong).arg(first)));
}

// The bubble is shown, covers no pixel of the mascot and sits above its head, centred
// over it as far as the view's sides allow.
void verifyBubbleAboveMascot(Fixture &f)
{
    const QRect bubble = f.room->bubble().geometry();
    QVERIFY(f.room->bubble().isVisible());
    QVERIFY(bubble.height() <= 60);
    QVERIFY(bubble.left() >= 8 && bubble.right() < f.room->width() - 8);

    // The mascot's pixels: what changes near its feet when it is taken out of the room.
    const int density = f.density();
    const qreal r = f.ratio();
    const std::string spot = f.room->spot().toStdString();
    IsoRoom with(density, IsoPalette::day(), actorPoseFromRaw(spot));
    IsoRoom without(density, IsoPalette::day(), std::nullopt);
    const PixelCanvas a = with.render(), b = without.render();
    const CanvasPoint foot = with.spots().at(spot);
    const QPointF origin(
        std::floor((f.room->width() * r - a.width()) / 2), std::floor((f.room->height() * r - a.height()) / 2));
    qreal headTop = f.room->height();
    int mascotPixels = 0;
    for (std::int64_t y = 0; y < a.height(); ++y) {
        for (std::int64_t x = 0; x < a.width(); ++x) {
            const std::optional<RGB> p = a.get(x, y), q = b.get(x, y);
            const bool same = p && q ? p->r == q->r && p->g == q->g && p->b == q->b : p.has_value() == q.has_value();
            if (same || std::abs(double(x) - foot.x) > 20 * density)
                continue;
            ++mascotPixels;
            const QPointF point = (origin + QPointF(x + 0.5, y + 0.5)) / r;
            QVERIFY2(!QRectF(bubble).contains(point), qPrintable(QString("covers (%1, %2)").arg(x).arg(y)));
            headTop = std::min(headTop, point.y());
        }
    }
    QVERIFY(mascotPixels > 100);
    QVERIFY2(bubble.bottom() < headTop, qPrintable(QString("bottom %1, head %2").arg(bubble.bottom()).arg(headTop)));
    const qreal footX = (origin.x() + foot.x) / r;
    if (bubble.left() > 8 && bubble.right() < f.room->width() - 9)
        QVERIFY(std::abs(bubble.center().x() - footX) <= 1);
}

} // namespace

class TestRoomView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("device pixel ratio %g", qApp->devicePixelRatio()); }

    void thePictureIsPixelExact_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<bool>("blink");
        QTest::newRow("day, standing") << 10 << "idle" << false;
        QTest::newRow("day, eyes shut") << 10 << "idle" << true;
        QTest::newRow("evening, at the desk") << 17 << "desk" << false;
        QTest::newRow("night, on the sofa") << 22 << "sofa" << false;
        QTest::newRow("night, in bed, third Z") << 3 << "bed" << true;
    }
    void thePictureIsPixelExact()
    {
        QFETCH(int, hour);
        QFETCH(QString, spot);
        QFETCH(bool, blink);
        Fixture f(hour);
        f.room->moveTo(spot);
        if (blink) {
            f.room->resume();
            f.time.advance(3200ms);
        }
        QCOMPARE(f.room->model().blink(), blink);
        verifyPicture(f, hour, *actorPoseFromRaw(spot.toStdString()), blink);
    }

    void eachDrawingTakesTheHourOfTheClock()
    {
        Fixture f(15);
        f.time.advance(1h);
        f.room->update();
        verifyPicture(f, 16, ActorPose::idle, false);
    }

    // The bubble covers no pixel of the mascot and sits above its head, centred over it.
    void theBubbleSitsAboveTheMascot_data()
    {
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QString>("text");
        for (const char *spot : {"idle", "desk", "sofa", "bed"}) {
            QTest::addRow("%s, short", spot) << spot << "ここにいるよ。";
            QTest::addRow("%s, long", spot)
                << spot << "「来週の月曜日までに提出する四半期の報告書と関連資料の最終確認」の時間だよ。";
        }
    }
    void theBubbleSitsAboveTheMascot()
    {
        QFETCH(QString, spot);
        QFETCH(QString, text);
        Fixture f;
        f.room->moveTo(spot);
        f.room->say(text);
        QCOMPARE(f.room->bubble().text(), text);
        verifyBubbleAboveMascot(f);
    }

    void theBubbleFollowsTheMascotAndGoesAfterItsTime()
    {
        Fixture f;
        f.room->say("ここにいるよ。", 2.0);
        const QRect standing = f.room->bubble().geometry();
        f.room->moveTo("bed");
        const QRect inBed = f.room->bubble().geometry();
        QVERIFY(inBed.center().x() < standing.center().x() - 50);
        f.time.advance(1999ms);
        QVERIFY(f.room->bubble().isVisible());
        f.time.advance(1ms);
        QVERIFY(!f.room->bubble().isVisible());
        f.room->say("");
        QVERIFY(!f.room->bubble().isVisible());
        // Hidden or not, it is placed for the next words.
        QVERIFY(std::abs(f.room->bubble().geometry().center().x() - inBed.center().x()) <= 1);
    }

    void everyClickCallsOnActorTap_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("taps");
        QTest::newRow("on the mascot") << QPoint(221, 200) << Qt::LeftButton << 1;
        QTest::newRow("top-left corner") << QPoint(0, 0) << Qt::LeftButton << 1;
        QTest::newRow("bottom-right corner") << QPoint(439, 321) << Qt::LeftButton << 1;
        QTest::newRow("on the bubble") << QPoint(-1, -1) << Qt::LeftButton << 1;
        QTest::newRow("right button") << QPoint(221, 200) << Qt::RightButton << 0;
    }
    void everyClickCallsOnActorTap()
    {
        QFETCH(QPoint, where);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, taps);
        Fixture f;
        int tapped = 0;
        f.room->onActorTap = [&] { ++tapped; };
        f.room->say("ここにいるよ。");
        if (where == QPoint(-1, -1))
            QTest::mouseClick(const_cast<SpeechBubble *>(&f.room->bubble()), button, {}, QPoint(20, 10));
        else
            QTest::mouseClick(f.room, button, {}, where);
        QCOMPARE(tapped, taps);
        // Without a callback a click does nothing.
        f.room->onActorTap = nullptr;
        QTest::mouseClick(f.room, Qt::LeftButton, {}, QPoint(5, 5));
    }

    void prefersTheDashboardsSize() { QCOMPARE(Fixture().room->sizeHint(), QSize(440, 322)); }

    // On a display of several screens (see test_room_view_screens.json): the window taken
    // to a screen of another ratio draws the room at that screen's density, and the bubble
    // moves with the picture.
    void aScreenOfAnotherRatioRedraws()
    {
        if (QGuiApplication::screens().size() < 2)
            QSKIP("one screen only");
        Fixture f;
        // In bed the mascot lies far from the picture's centre, so a bubble left where it
        // was for another ratio would be off.
        f.room->moveTo("bed");
        f.room->say("ここにいるよ。", 3600);
        for (QScreen *screen : QGuiApplication::screens()) {
            f.window.move(screen->geometry().topLeft() + QPoint(100, 100));
            QTRY_COMPARE(f.window.windowHandle()->screen(), screen);
            QCOMPARE(f.ratio(), screen->devicePixelRatio());
            verifyPicture(f, 10, ActorPose::bed, false);
            verifyBubbleAboveMascot(f);
        }
    }
};

QTEST_MAIN(TestRoomView)
#include "test_room_view.moc"
