/*
 * Checks the pure helpers behind the focus timer: reading a scale and an auto-start flag from
 * environment text, scaling the preset lengths, and formatting seconds as clock text. Each helper
 * is driven by table rows, so a new case is one more newRow in the matching _data method.
 */
#include "dashboard/focus/focus_settings.h"

#include <QTest>

using namespace zaz;

class TestFocusSettings : public QObject {
    Q_OBJECT
private slots:
    // The scale from the environment, as the two presets' lengths in seconds.
    void scaleFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("shortPreset");
        QTest::addColumn<qint64>("longPreset");
        // At 0.01 the 1500 s preset becomes 15 and the 3000 s one 30; the next row shows that
        // lengths below 5 s are raised to 5 (1.5 and 3 both become 5).
        QTest::newRow("a hundredth") << QByteArray("0.01") << qint64(15) << qint64(30);
        QTest::newRow("a thousandth: the floor") << QByteArray("0.001") << qint64(5) << qint64(5);
        // 1500 × 0.0039 = 5.85 and 3000 × 0.0039 = 11.7: the fraction is dropped, giving 5 (which
        // the floor also gives) and 11.
        QTest::newRow("truncated, not rounded") << QByteArray("0.0039") << qint64(5) << qint64(11);
        QTest::newRow("exponent") << QByteArray("2e-2") << qint64(30) << qint64(60);
        // A zero or negative scale is not refused: it shrinks both presets to the 5 s floor.
        // Unreadable texts below behave differently and leave the presets unscaled.
        QTest::newRow("zero") << QByteArray("0") << qint64(5) << qint64(5);
        QTest::newRow("negative") << QByteArray("-1") << qint64(5) << qint64(5);
        QTest::newRow("larger") << QByteArray("4") << qint64(6000) << qint64(12000);
        // Any text that is not a plain number, including blanks around it, a decimal comma, an
        // empty text, inf and nan, leaves the presets at 1500 and 3000.
        QTest::newRow("letters") << QByteArray("abc") << qint64(1500) << qint64(3000);
        QTest::newRow("leading blank") << QByteArray(" 0.5") << qint64(1500) << qint64(3000);
        QTest::newRow("trailing blank") << QByteArray("0.5 ") << qint64(1500) << qint64(3000);
        QTest::newRow("trailing letters") << QByteArray("0.5x") << qint64(1500) << qint64(3000);
        QTest::newRow("decimal comma") << QByteArray("0,5") << qint64(1500) << qint64(3000);
        QTest::newRow("empty") << QByteArray("") << qint64(1500) << qint64(3000);
        QTest::newRow("infinite") << QByteArray("inf") << qint64(1500) << qint64(3000);
        QTest::newRow("not a number") << QByteArray("nan") << qint64(1500) << qint64(3000);
        QTest::newRow("overflowing text") << QByteArray("1e999") << qint64(1500) << qint64(3000);
        // 1500 × 1e16 = 1.5e19 is past the largest qint64 (about 9.2e18), so the presets stay
        // unscaled. The next row shows that a huge negative scale is also left unscaled, not
        // floored to 5.
        QTest::newRow("beyond 64 bits") << QByteArray("1e16") << qint64(1500) << qint64(3000);
        QTest::newRow("far below 64 bits") << QByteArray("-1e16") << qint64(1500) << qint64(3000);
        // 3000 × 1e15 = 3e18 still fits in a qint64, so both products are kept exactly.
        QTest::newRow("just inside 64 bits")
            << QByteArray("1e15") << qint64(1'500'000'000'000'000'000) << qint64(3'000'000'000'000'000'000);
    }
    void scaleFromTheEnvironment()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, shortPreset);
        QFETCH(qint64, longPreset);
        const double scale = focusScaleFrom(text.constData());
        QCOMPARE(focusLength(1500, scale), shortPreset);
        QCOMPARE(focusLength(3000, scale), longPreset);
    }

    // A null text, meaning an unset variable, gives scale 1, which leaves the presets as given.
    void noVariableMeansNoScale() { QCOMPARE(focusScaleFrom(nullptr), 1.0); }

    void autoStartOnlyOnExactlyOne_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("starts");
        // Only the exact text "1" turns auto start on. Other spellings of true, a leading zero and
        // a trailing blank all leave it off.
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("01") << QByteArray("01") << false;
        QTest::newRow("1 with a blank") << QByteArray("1 ") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("0") << QByteArray("0") << false;
    }
    void autoStartOnlyOnExactlyOne()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, starts);
        QCOMPARE(focusAutoStartFrom(text.constData()), starts);
        // A null text, meaning an unset variable, never starts the timer; it is checked on every
        // row although it does not depend on the row.
        QVERIFY(!focusAutoStartFrom(nullptr));
    }

    void clockText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Minutes and seconds are each shown with at least two digits.
        QTest::newRow("25 minutes") << qint64(1500) << "25:00";
        QTest::newRow("5 seconds") << qint64(5) << "00:05";
        QTest::newRow("65 seconds") << qint64(65) << "01:05";
        QTest::newRow("zero") << qint64(0) << "00:00";
        // Minutes are not wrapped into hours: 6000 s is 100:00.
        QTest::newRow("100 minutes") << qint64(6000) << "100:00";
    }
    void clockText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(focusClockText(seconds), text);
    }
};

// No application object is created, because none of these helpers needs one.
QTEST_APPLESS_MAIN(TestFocusSettings)
#include "test_focus_settings.moc"
