/*
 * Tests the RuvoveSprites character art and how PixelCanvas::blit draws it. The first checks are
 * on each sprite's shape and palette: its size, a palette of exactly the letters a to t, an 'a'
 * outline at both ends of each painted row, and blink and sleep sprites that equal their open twin
 * outside the eye rows. The remaining checks cover sprite choice by pose, blink and density, the
 * raw values of ActorPose, where a blit lands relative to its foot point, shading by ambient
 * light, and skipping of malformed rows and unknown letters. spriteNamed lets data rows name
 * sprites as strings. paintedBy turns a blit into a set of painted coordinates.
 */
#include "pixel/pixel_canvas.h"
#include "pixel/ruvove_sprites.h"
#include "tests/support/rgb_testing.h"

#include <set>

using namespace zaz;

// Registers ActorPose with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(ActorPose)

namespace {

const PixelSprite *spriteNamed(const QString &name)
{
    // Built once on first use. at() throws for a name that is not listed, so a misspelt data row
    // fails instead of yielding a null pointer.
    static const std::map<QString, const PixelSprite *> sprites = {
        {"stand", &RuvoveSprites::stand()},
        {"standBlink", &RuvoveSprites::standBlink()},
        {"sit", &RuvoveSprites::sit()},
        {"sleep", &RuvoveSprites::sleep()},
        {"standA", &RuvoveSprites::standA()},
        {"standBlinkA", &RuvoveSprites::standBlinkA()},
        {"sitA", &RuvoveSprites::sitA()},
        {"sleepA", &RuvoveSprites::sleepA()},
    };
    return sprites.at(name);
}

// Pixels painted by blitting onto a big canvas, as (x, y) pairs.
std::set<std::pair<int, int>> paintedBy(const PixelSprite &sprite, int footX, int footY)
{
    // The canvas is big enough that a sprite blitted at a foot near (100, 200) is not clipped, so
    // every pixel it paints is collected.
    PixelCanvas canvas(400, 400);
    canvas.blit(sprite, footX, footY, 1.0);
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (canvas.get(x, y))
                out.insert({x, y});
    return out;
}

} // namespace

class TestRuvoveSprites : public QObject {
    Q_OBJECT
private slots:
    void keepTheirInvariants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("openTwin"); // the sprite this one equals outside its eye rows
        QTest::addColumn<int>("eyeFrom");
        QTest::addColumn<int>("eyeTo");
        // An empty openTwin skips the twin checks. eyeFrom and eyeTo are 1-based inclusive row
        // numbers, and 0, 0 means no row may differ.
        QTest::newRow("stand") << "stand" << 59 << 144 << "" << 0 << 0;
        QTest::newRow("standBlink") << "standBlink" << 59 << 144 << "stand" << 37 << 42;
        QTest::newRow("sit") << "sit" << 72 << 120 << "" << 0 << 0;
        // The sleeping head has no eye range: its 52 rows must equal the first 52 rows of
        // standBlink exactly.
        QTest::newRow("sleep") << "sleep" << 59 << 52 << "standBlink" << 0 << 0;
        QTest::newRow("standA") << "standA" << 30 << 72 << "" << 0 << 0;
        QTest::newRow("standBlinkA") << "standBlinkA" << 30 << 72 << "standA" << 18 << 21;
        QTest::newRow("sitA") << "sitA" << 36 << 60 << "" << 0 << 0;
        QTest::newRow("sleepA") << "sleepA" << 30 << 26 << "standBlinkA" << 0 << 0;
    }
    void keepTheirInvariants()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, openTwin);
        QFETCH(int, eyeFrom);
        QFETCH(int, eyeTo);
        const PixelSprite &sprite = *spriteNamed(name);
        const bool isSleep = name.startsWith("sleep");
        QCOMPARE(sprite.width(), width);
        QCOMPARE(sprite.height(), height);
        // The count is unsigned, hence 20u. Twenty entries together with a check for each of the
        // twenty letters a to t means the palette holds exactly those letters.
        QCOMPARE(sprite.palette.size(), 20u);
        for (char letter = 'a'; letter <= 't'; ++letter)
            QVERIFY(sprite.palette.count(letter));
        bool anyPainted = false;
        for (int r = 0; r < height; ++r) {
            const std::string &row = sprite.rows[r];
            QCOMPARE(int(row.size()), width);
            for (char c : row)
                QVERIFY2(c == '.' || (c >= 'a' && c <= 't'), qPrintable(QStringLiteral("row %1").arg(r + 1)));
            // Rows with no painted cell are skipped, so the outline rule applies only to rows with
            // paint.
            const auto first = row.find_first_not_of('.');
            if (first == std::string::npos)
                continue;
            anyPainted = true;
            QVERIFY2(row[first] == 'a', qPrintable(QStringLiteral("row %1 starts without outline").arg(r + 1)));
            // The sleeping heads are cut off below, so their last row is left open.
            if (!(isSleep && r == height - 1))
                QVERIFY2(row[row.find_last_not_of('.')] == 'a',
                    qPrintable(QStringLiteral("row %1 ends without outline").arg(r + 1)));
        }
        // Rejects a sprite made only of '.', which would otherwise pass every row check.
        QVERIFY(anyPainted);
        if (openTwin.isEmpty())
            return;
        const PixelSprite &twin = *spriteNamed(openTwin);
        QCOMPARE(sprite.palette.size(), twin.palette.size());
        bool eyesDiffer = false;
        for (int r = 0; r < height; ++r) {
            // r is 0-based while eyeFrom and eyeTo are 1-based. For standBlink, 37 to 42 covers r
            // 36 to 41.
            const bool eyeRow = r + 1 >= eyeFrom && r + 1 <= eyeTo;
            if (eyeRow)
                eyesDiffer |= sprite.rows[r] != twin.rows[r];
            else
                QVERIFY2(sprite.rows[r] == twin.rows[r], qPrintable(QStringLiteral("row %1 differs").arg(r + 1)));
        }
        // A sprite with an eye range must really differ inside it, and one without a range must
        // match its twin in every compared row.
        QCOMPARE(eyesDiffer, eyeFrom > 0);
    }

    void closedEyesAreSkinAndLid()
    {
        // The fields are references, so each pair points at the shared sprites rather than at
        // copies.
        const struct {
            const PixelSprite &open, &closed;
            int from, to;
        } pairs[] = {
            {RuvoveSprites::stand(), RuvoveSprites::standBlink(), 37, 42},
            {RuvoveSprites::standA(), RuvoveSprites::standBlinkA(), 18, 21},
        };
        for (const auto &pair : pairs) {
            bool lid = false;
            // from - 1 converts the 1-based start to an index, and `to` as an exclusive bound ends
            // at row index to - 1, the last eye row.
            for (int r = pair.from - 1; r < pair.to; ++r)
                for (std::size_t c = 0; c < pair.open.rows[r].size(); ++c)
                    if (pair.open.rows[r][c] != pair.closed.rows[r][c]) {
                        const char now = pair.closed.rows[r][c];
                        // A closing eye may only turn cells into 's' or 'h', and the check after
                        // the loop requires at least one 'h'.
                        QVERIFY(now == 's' || now == 'h');
                        lid |= now == 'h';
                    }
            QVERIFY(lid);
        }
    }

    void choosesBySizeAndPose_data()
    {
        QTest::addColumn<ActorPose>("pose");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<int>("density");
        QTest::addColumn<QString>("expected");
        // Density 2 or above picks the large sprites. Density 1, 0 and negative values all pick
        // the A sprites.
        QTest::newRow("idle blink 2") << ActorPose::idle << true << 2 << "standBlink";
        QTest::newRow("idle blink 1") << ActorPose::idle << true << 1 << "standBlinkA";
        QTest::newRow("idle blink 0") << ActorPose::idle << true << 0 << "standBlinkA";
        QTest::newRow("idle blink -3") << ActorPose::idle << true << -3 << "standBlinkA";
        QTest::newRow("idle open 2") << ActorPose::idle << false << 2 << "stand";
        QTest::newRow("idle open 1") << ActorPose::idle << false << 1 << "standA";
        // A bed gives the sleeping sprite whether or not blink is set, and a sofa or desk gives
        // the seated sprite even when blinking.
        QTest::newRow("bed 3") << ActorPose::bed << false << 3 << "sleep";
        QTest::newRow("bed blink 1") << ActorPose::bed << true << 1 << "sleepA";
        QTest::newRow("sofa blink 2") << ActorPose::sofa << true << 2 << "sit";
        QTest::newRow("desk 1") << ActorPose::desk << false << 1 << "sitA";
    }
    void choosesBySizeAndPose()
    {
        QFETCH(ActorPose, pose);
        QFETCH(bool, blink);
        QFETCH(int, density);
        QFETCH(QString, expected);
        // Addresses are compared, so sprite() must return the same object that the named accessor
        // returns.
        QCOMPARE(&RuvoveSprites::sprite(pose, blink, density), spriteNamed(expected));
    }

    void posesHaveExactRawValues()
    {
        // Matching is exact and case-sensitive: "Desk" and "" give no pose, and every pose's raw
        // value converts back to that pose.
        QCOMPARE(actorPoseFromRaw("desk"), std::optional(ActorPose::desk));
        QCOMPARE(actorPoseFromRaw("Desk"), std::nullopt);
        QCOMPARE(actorPoseFromRaw(""), std::nullopt);
        for (ActorPose pose : {ActorPose::idle, ActorPose::desk, ActorPose::sofa, ActorPose::bed})
            QCOMPARE(actorPoseFromRaw(rawValue(pose)), std::optional(pose));
    }

    void blitStandsOnItsFoot()
    {
        // standA is 30 × 72. With its foot at (100, 200) it spans columns 85 to 114 (100 - 15 to
        // 85 + 29) and rows 128 to 199, ending one row above the foot.
        for (auto [x, y] : paintedBy(RuvoveSprites::standA(), 100, 200)) {
            QVERIFY(x >= 85 && x <= 114);
            QVERIFY(y >= 128 && y <= 199);
        }
        const auto stand = paintedBy(RuvoveSprites::stand(), 100, 200);
        int minX = 400, maxX = -1;
        for (auto [x, y] : stand) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // stand is 59 wide: 100 - 29 = 71, and 71 + 58 = 129. Only its horizontal extent is
        // checked.
        QVERIFY(minX >= 71 && maxX <= 129);
    }

    void blitShadesByAmbient_data()
    {
        QTest::addColumn<double>("ambient");
        QTest::addColumn<RGB>("colour");
        QTest::addColumn<RGB>("expected");
        // At ambient 0.5 the shading factor is held at 0.9, which turns 9, 9, 8 into 8, 8, 7 as in
        // the RGB truncation test.
        QTest::newRow("dark room floors at 0.9") << 0.5 << RGB(9, 9, 8) << RGB(8, 8, 7);
        QTest::newRow("daylight unchanged") << 1.0 << RGB(9, 9, 8) << RGB(9, 9, 8);
        // Ambient 2.0 doubles the colour: 200 saturates at 255 and 100 becomes 200.
        QTest::newRow("bright lightens") << 2.0 << RGB(200, 100, 0) << RGB(255, 200, 0);
    }
    void blitShadesByAmbient()
    {
        QFETCH(double, ambient);
        QFETCH(RGB, colour);
        QFETCH(RGB, expected);
        PixelCanvas canvas(4, 4);
        // A 1 × 1 sprite with its foot at (1, 1) paints the single pixel (1, 0), the row above the
        // foot.
        canvas.blit(PixelSprite{{"x"}, {{'x', colour}}}, 1, 1, ambient);
        COMPARE_RGB(*canvas.get(1, 0), expected);
    }

    void blitSkipsBadRowsAndUnknownLetters()
    {
        PixelCanvas canvas(6, 6);
        // The foot (2, 3) puts the 3 × 3 sprite at columns 1–3, rows 0–2.
        canvas.blit(PixelSprite{{"aqa", "aaaa", "a.a"}, {{'a', RGB(1, 1, 1)}}}, 2, 3, 1.0);
        // 'q' is not in the palette, so the middle pixel of the first row stays unpainted.
        QVERIFY(canvas.get(1, 0) && !canvas.get(2, 0) && canvas.get(3, 0));
        // "aaaa" is four cells wide in a three-wide sprite, so the whole row is skipped.
        for (int x = 0; x < 6; ++x)
            QVERIFY(!canvas.get(x, 1));
        // '.' is transparent, leaving the middle of the last row unpainted.
        QVERIFY(canvas.get(1, 2) && !canvas.get(2, 2));

        // Neither a sprite with an empty palette nor a default-constructed sprite may paint. The
        // canvas data stays at four zero bytes per pixel.
        PixelCanvas empty(6, 6);
        empty.blit(PixelSprite{{"aaa"}, {}}, 2, 3, 1.0);
        empty.blit(PixelSprite{}, 2, 3, 1.0);
        QCOMPARE(empty.data(), std::vector<std::uint8_t>(6 * 6 * 4, 0));
    }
};

QTEST_APPLESS_MAIN(TestRuvoveSprites)
#include "test_ruvove_sprites.moc"
