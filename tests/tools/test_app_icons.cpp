/*
 * Checks appIcon on the committed mascot and face at each listed size. The icon must be a
 * size-by-size square at pixel ratio 1, and its opaque area must span at least three quarters of
 * the side and sit centred to within a pixel. At sizes marked crisp, the icon may hold no colour
 * that is absent from the mascot or the 1× face. Two helpers scan every pixel to find the opaque
 * rectangle and the set of opaque colours.
 */
#include "tools/app-icons/app_icon.h"

#include <QDir>
#include <QSet>
#include <QTest>

namespace {

const QDir resources(QStringLiteral(ZAZ_RESOURCES_DIR));

// Read as the program reads them: the "@2x" file comes with a device pixel ratio of 2.
zaz::IconArt art()
{
    return {QImage(resources.filePath("assets/ruvove-mascot.png")),
        QImage(resources.filePath("assets/menubar/face-default.png")),
        QImage(resources.filePath("assets/menubar/face-default@2x.png"))};
}

QRect opaqueBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QSet<QRgb> opaqueColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

class TestAppIcons : public QObject {
    Q_OBJECT
private slots:
    void iconFillsItsSquare_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("crisp");
        // Sizes too small for a whole-pixel enlargement that fills the square are smooth.
        QTest::newRow("16") << 16 << false;
        QTest::newRow("22") << 22 << true;
        QTest::newRow("24") << 24 << true;
        QTest::newRow("32") << 32 << false;
        QTest::newRow("48") << 48 << true;
        QTest::newRow("64") << 64 << true;
        QTest::newRow("128") << 128 << true;
        QTest::newRow("256") << 256 << true;
    }

    void iconFillsItsSquare()
    {
        QFETCH(int, size);
        QFETCH(bool, crisp);
        const zaz::IconArt pictures = art();
        QVERIFY(!pictures.mascot.isNull() && !pictures.face.isNull() && !pictures.face2x.isNull());

        const QImage icon = zaz::appIcon(size, pictures);
        QCOMPARE(icon.size(), QSize(size, size));
        QCOMPARE(icon.devicePixelRatio(), 1.0);
        const QRect drawn = opaqueBounds(icon);
        // Three quarters in whole numbers: at size 22 the larger side must reach 17, since 4 × 17
        // = 68 ≥ 66 while 4 × 16 = 64 is not.
        QVERIFY2(4 * std::max(drawn.width(), drawn.height()) >= 3 * size, qPrintable(QDebug::toString(drawn)));
        // QRect::right is inclusive, so the right margin is size − 1 − right. An odd leftover lets
        // the two margins differ by one.
        QVERIFY2(std::abs(drawn.left() - (size - 1 - drawn.right())) <= 1, "not centred across");
        QVERIFY2(std::abs(drawn.top() - (size - 1 - drawn.bottom())) <= 1, "not centred down");
        if (crisp) {
            // Whole-pixel enlargement blends nothing: every colour comes from the art.
            const QSet<QRgb> artColours = opaqueColours(pictures.mascot) | opaqueColours(pictures.face);
            // Compared as whole RGBA values, so a colour that differs only in alpha also counts as
            // blended.
            const QSet<QRgb> blended = opaqueColours(icon) - artColours;
            QVERIFY2(blended.isEmpty(), qPrintable(QStringLiteral("%1 blended colours").arg(blended.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestAppIcons)
#include "test_app_icons.moc"
