/*
 * Table-driven tests of RGB. Each `_data` slot declares named columns and adds rows, and the slot
 * of the same name fetches one row at a time and compares the result with COMPARE_RGB. The rows
 * cover hex parsing with and without prefixes and with junk, overflowing or empty text. They also
 * cover mixing with t outside 0 to 1 or NaN, multiplying with saturation, truncation and negative
 * factors, and the rounding rule: results truncate towards zero instead of rounding.
 */
#include "tests/support/rgb_testing.h"

#include <cmath>
#include <limits>

using namespace zaz;

class TestRGB : public QObject {
    Q_OBJECT
private slots:
    void parsesHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RGB>("expected");
        QTest::newRow("short with #") << "#abc" << RGB(170, 187, 204);
        QTest::newRow("long bare") << "aabbcc" << RGB(170, 187, 204);
        QTest::newRow("upper case") << "#EFE4D2" << RGB(239, 228, 210);
        // Seven digits scan to 0x1234567, and keeping the low 24 bits leaves 0x234567, so red
        // 0x23, green 0x45 and blue 0x67.
        QTest::newRow("seven digits keep the low 24 bits") << "#1234567" << RGB(0x23, 0x45, 0x67);
        QTest::newRow("not hex") << "zz" << RGB(0, 0, 0);
        QTest::newRow("empty") << "" << RGB(0, 0, 0);
        QTest::newRow("0x prefix") << "0x00ff80" << RGB(0, 255, 128);
        QTest::newRow("leading space") << "  ff0000" << RGB(255, 0, 0);
        // Scanning stops at 'g' with the value 0x12, which lands in the lowest byte, so only blue
        // is set.
        QTest::newRow("digits stop at junk") << "12g456" << RGB(0, 0, 0x12);
        // A value too big for the scan saturates to all ones, which gives 255 in every channel.
        QTest::newRow("overflow gives all ones") << "123456789abcdef012" << RGB(255, 255, 255);
        QTest::newRow("0x alone is zero") << "0xg" << RGB(0, 0, 0);
        // The row expects zero: doubling "0x1" gives "00xx11", whose scan stops at the first 'x'
        // after reading 00.
        QTest::newRow("three chars doubled before scanning") << "#0x1" << RGB(0, 0, 0);
    }
    void parsesHex()
    {
        QFETCH(QString, text);
        QFETCH(RGB, expected);
        COMPARE_RGB(RGB(text.toStdString()), expected);
    }

    void mixes_data()
    {
        QTest::addColumn<RGB>("from");
        QTest::addColumn<RGB>("to");
        QTest::addColumn<double>("t");
        QTest::addColumn<RGB>("expected");
        // 255 × 0.5 = 127.5, truncated to 127 in each channel.
        QTest::newRow("half truncates") << RGB(0, 0, 0) << RGB(255, 255, 255) << 0.5 << RGB(127, 127, 127);
        // t is clamped, so 2.0 acts as 1 and gives `to`; below, -1.0 acts as 0 and gives `from`.
        QTest::newRow("t above 1") << RGB(0, 0, 0) << RGB(255, 255, 255) << 2.0 << RGB(255, 255, 255);
        QTest::newRow("t below 0") << RGB(10, 20, 30) << RGB(255, 255, 255) << -1.0 << RGB(10, 20, 30);
        // A NaN t must also give `from` unchanged.
        QTest::newRow("NaN") << RGB(10, 20, 30) << RGB(255, 255, 255) << std::numeric_limits<double>::quiet_NaN()
                             << RGB(10, 20, 30);
        // Going from 255, 100, 3 towards black at 0.3 keeps 70 %: 178.5, 70 and 2.1, truncated to
        // 178, 70 and 2.
        QTest::newRow("downwards truncates towards zero") << RGB(255, 100, 3) << RGB(0, 0, 0) << 0.3 << RGB(178, 70, 2);
    }
    void mixes()
    {
        QFETCH(RGB, from);
        QFETCH(RGB, to);
        QFETCH(double, t);
        QFETCH(RGB, expected);
        COMPARE_RGB(from.mix(to, t), expected);
    }

    void multiplies_data()
    {
        QTest::addColumn<RGB>("colour");
        QTest::addColumn<double>("factor");
        QTest::addColumn<RGB>("expected");
        // 200 × 1.5 = 300 saturates at 255, while 100 × 1.5 = 150 fits.
        QTest::newRow("saturates") << RGB(200, 100, 0) << 1.5 << RGB(255, 150, 0);
        // 9 × 0.9 = 8.1 gives 8, and 8 × 0.9 = 7.2 gives 7.
        QTest::newRow("truncates") << RGB(9, 9, 8) << 0.9 << RGB(8, 8, 7);
        QTest::newRow("zero") << RGB(9, 9, 8) << 0.0 << RGB(0, 0, 0);
        // A negative factor clamps each channel at 0 rather than wrapping.
        QTest::newRow("negative clamps") << RGB(9, 9, 8) << -2.0 << RGB(0, 0, 0);
    }
    void multiplies()
    {
        QFETCH(RGB, colour);
        QFETCH(double, factor);
        QFETCH(RGB, expected);
        COMPARE_RGB(colour.mul(factor), expected);
    }
};

QTEST_APPLESS_MAIN(TestRGB)
#include "test_rgb.moc"
