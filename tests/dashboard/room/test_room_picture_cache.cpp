/*
 * Tests the room picture cache, which asks a renderer for a picture for each key and keeps it for
 * later requests. A counting renderer records each key's text, so the tests can see how many
 * renders a sequence of requests costs. A last test compares the real renderer with the isometric
 * room drawn directly.
 */
#include "dashboard/room/room_picture_cache.h"

#include "room/iso_room.h"

#include <QTest>

#include <vector>

using namespace zaz;

// Lets ActorPose serve as a QTest data column.
Q_DECLARE_METATYPE(ActorPose)

namespace {

// Stands in for the room: a 1 × 1 picture, and a list of what was asked for.
struct CountingRenderer {
    std::vector<QString> *rendered;
    QImage operator()(const RoomPictureKey &key) const
    {
        // Records the key's text, which the tests use to count and compare renders.
        rendered->push_back(key.text());
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
};

// n % 4 picks the pose, (n / 4) % 2 the blink and 1 + n / 8 the density, so keys 0 to 7 have
// density 1 and keys 8 to 13 density 2. For example, key 13 is desk, blinking, density 2.
RoomPictureKey keyNumber(int n)
{
    // 14 distinct keys: 4 poses × 2 blink phases × 2 densities, in the day light.
    const ActorPose poses[] = {ActorPose::idle, ActorPose::desk, ActorPose::sofa, ActorPose::bed};
    return {"day", poses[n % 4], (n / 4) % 2 == 1, 1 + n / 8};
}

} // namespace

class TestRoomPictureCache : public QObject {
    Q_OBJECT
private slots:
    void keyNamesLightPoseBlinkAndDensity_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<ActorPose>("pose");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<int>("density");
        QTest::addColumn<QString>("text");
        QTest::newRow("night in bed") << "night" << ActorPose::bed << false << 2 << "night-bed-false-2";
        QTest::newRow("day blinking") << "day" << ActorPose::idle << true << 1 << "day-idle-true-1";
        QTest::newRow("evening at the desk") << "evening" << ActorPose::desk << false << 3 << "evening-desk-false-3";
        QTest::newRow("sofa") << "day" << ActorPose::sofa << true << 2 << "day-sofa-true-2";
    }
    void keyNamesLightPoseBlinkAndDensity()
    {
        QFETCH(QString, palette);
        QFETCH(ActorPose, pose);
        QFETCH(bool, blink);
        QFETCH(int, density);
        QFETCH(QString, text);
        // The text joins the palette, the pose, the blink as true or false, and the density with
        // hyphens.
        QCOMPARE((RoomPictureKey{palette, pose, blink, density}.text()), text);
    }

    void aPictureIsRenderedOnce()
    {
        std::vector<QString> rendered;
        RoomPictureCache cache(CountingRenderer{&rendered});
        const RoomPictureKey key{"day", ActorPose::idle, false, 1};
        // QImage cache keys match only when the image data is shared, so an equal key means the
        // kept picture came back and nothing was rendered again.
        const qint64 first = cache.picture(key).cacheKey();
        QCOMPARE(cache.picture(key).cacheKey(), first);
        QCOMPARE(rendered, std::vector<QString>{"day-idle-false-1"});
        // Another blink phase is another picture.
        cache.picture({"day", ActorPose::idle, true, 1});
        QCOMPARE(rendered.size(), 2u);
        QCOMPARE(cache.size(), 2);
    }

    void theFourteenthPictureEmptiesTheCacheFirst()
    {
        std::vector<QString> rendered;
        RoomPictureCache cache(CountingRenderer{&rendered});
        // Thirteen distinct keys fill the cache up to maxPictures.
        for (int n = 0; n < 13; ++n)
            cache.picture(keyNumber(n));
        QCOMPARE(cache.size(), RoomPictureCache::maxPictures);
        // All thirteen are still held.
        for (int n = 0; n < 13; ++n)
            cache.picture(keyNumber(n));
        QCOMPARE(rendered.size(), 13u);

        // A fourteenth key does not evict a single picture: the whole cache is emptied and then
        // the new picture is added, leaving 1.
        cache.picture(keyNumber(13));
        QCOMPARE(cache.size(), 1);
        // The first picture is gone and made again.
        cache.picture(keyNumber(0));
        // 13 first renders, then key 13, then key 0 again, makes 15.
        QCOMPARE(rendered.size(), 15u);
        QCOMPARE(rendered.back(), keyNumber(0).text());
        QCOMPARE(cache.size(), 2);
    }

    void theRoomIsRenderedAsIsoRoomPaintsIt()
    {
        const RoomPictureKey key{"evening", ActorPose::sofa, false, 1};
        // At density 1 the picture is 414 × 321, the same size the room layout tests use.
        const QImage picture = RoomPictureCache::renderRoom(key);
        IsoRoom room(1, IsoPalette::evening(), ActorPose::sofa);
        const QImage canvas = room.render().image();
        QCOMPARE(picture.size(), QSize(414, 321));
        // Both images are compared in one pixel format, so a difference in format alone cannot
        // fail the test.
        QCOMPARE(picture.convertToFormat(QImage::Format_RGBA8888), canvas);
    }
};

QTEST_GUILESS_MAIN(TestRoomPictureCache)
#include "test_room_picture_cache.moc"
