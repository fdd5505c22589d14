/*
 * Lays out SpeechBubble texts and checks the sizes and lines it settles on. Width is the one-line
 * text width rounded up plus 34, held between 96 and 240. Long text is cut within two lines with
 * an ellipsis, keeping a given ending whole, and fittingHeight ignores the cap. A press released
 * on the bubble emits tapped. QTEST_MAIN supplies the application object that the widget needs.
 */
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace zaz;

// setText comes first so that fittedSize measures the new text.
static QSize laidOut(SpeechBubble &bubble, const QString &text)
{
    bubble.setText(text);
    return bubble.fittedSize();
}

class TestSpeechBubble : public QObject {
    Q_OBJECT
private slots:
    void widthFollowsTheTextWithinLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one word") << "はい" << 1;
        QTest::newRow("greeting") << "おはよう。今日もひとつずつ。" << 1;
        QTest::newRow("long Japanese") << "「来週の月曜日までに提出する四半期の報告書と関連資料の最終確認」の時間だよ。"
                                       << 2;
        QTest::newRow("long Latin") << "Remember to water the plants on the balcony before the sun gets too hot today"
                                    << 2;
    }
    void widthFollowsTheTextWithinLimits()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        SpeechBubble bubble;
        const QSize size = laidOut(bubble, text);
        // For a one-line width of 50.3, this gives 51 + 34 = 85, which the bound raises to 96.
        const int natural = qCeil(bubble.oneLineWidth()) + 34;
        QCOMPARE(size.width(), qBound(96, natural, 240));
        QCOMPARE(bubble.lines().size(), lines);
        QVERIFY(size.height() <= 60);
        // Lines are measured in the same font the bubble lays out with, so no cut line may overrun
        // the space of width − 24.
        for (const QString &line : bubble.lines())
            QVERIFY2(
                QFontMetricsF(SpeechBubble::textFont()).horizontalAdvance(line) <= size.width() - 24, qPrintable(line));
    }

    void aShortTextGetsTheNarrowestBubble()
    {
        SpeechBubble bubble;
        QCOMPARE(laidOut(bubble, "はい").width(), 96);
    }

    void textBeyondTwoLinesEndsInAnEllipsis()
    {
        SpeechBubble bubble;
        // Five repeats run well past two lines even at the widest bubble, forcing both the 240 cap
        // and the ellipsis.
        const QString text = QString("とても長いお知らせの文章です。").repeated(5);
        const QSize size = laidOut(bubble, text);
        QCOMPARE(size.width(), 240);
        QCOMPARE(bubble.lines().size(), 2);
        QVERIFY(bubble.lines().last().endsWith(QChar(0x2026)));
        QVERIFY(size.height() <= 60);
        // Two lines fit: nothing needs the cap.
        QCOMPARE(bubble.fittingHeight(240), qCeil(2 * QFontMetricsF(SpeechBubble::textFont()).height()) + 16);
    }

    // A kept end stays whole: what comes before it is cut instead, as little as fits.
    void keptEndStaysWhenTheTextIsCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keptEnd");
        QTest::addColumn<QString>("lastLineEnd");
        // keptEnd is counted in UTF-16 units, the same units QString::size gives.
        const QString ending = QString::fromUtf8("」の時間だよ。");
        QTest::newRow("long Japanese title")
            << QString::fromUtf8("「来週の月曜日までに提出する四半期の報告書と関連資料と議事録と見積書の最終確認") +
                ending
            << int(ending.size()) << QString(QChar(0x2026)) + ending;
        // Three hundred letters with no break between them: the cut has to fall inside the word,
        // still before the kept end.
        QTest::newRow("one long word") << QString::fromUtf8("「") + QString(300, 'W') + ending << int(ending.size())
                                       << QString(QChar(0x2026)) + ending;
        // Short enough to fit uncut, so the last line ends with the ending itself and carries no
        // ellipsis.
        QTest::newRow("fits whole") << QString::fromUtf8("「歯医者") + ending << int(ending.size()) << ending;
        // An end too long to keep is cut like any text.
        QTest::newRow("end too long") << QString(300, 'x') << 300 << QString(QChar(0x2026));
    }

    void keptEndStaysWhenTheTextIsCut()
    {
        QFETCH(QString, text);
        QFETCH(int, keptEnd);
        QFETCH(QString, lastLineEnd);
        SpeechBubble bubble;
        bubble.setText(text, keptEnd);
        const QSize size = bubble.fittedSize();
        // Every row, including the end that is too long, must stay within the bubble's line limit.
        QVERIFY(bubble.lines().size() <= SpeechBubble::maxLines);
        QVERIFY2(bubble.lines().last().endsWith(lastLineEnd), qPrintable(bubble.lines().join(u'|')));
        for (const QString &line : bubble.lines())
            QVERIFY2(
                QFontMetricsF(SpeechBubble::textFont()).horizontalAdvance(line) <= size.width() - 24, qPrintable(line));
        // text() keeps the whole string that was given; only lines() is cut.
        QCOMPARE(bubble.text(), text);
    }

    void fittingHeightIsUncapped()
    {
        SpeechBubble bubble;
        bubble.setText("ここで見守ってるね。");
        // One line's height is the font height rounded up plus 16; the empty text below gets only
        // the 16.
        const int oneLine = qCeil(QFontMetricsF(SpeechBubble::textFont()).height()) + 16;
        QCOMPARE(bubble.fittingHeight(240), oneLine);
        // Narrow enough to need both lines.
        QVERIFY(bubble.fittingHeight(60) > oneLine);
        bubble.setText("");
        QCOMPARE(bubble.fittingHeight(240), 16);
    }

    void aClickIsATap()
    {
        SpeechBubble bubble;
        bubble.resize(120, 40);
        QSignalSpy taps(&bubble, &SpeechBubble::tapped);
        // The centre of the 120 × 40 bubble.
        QTest::mouseClick(&bubble, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(taps.count(), 1);
        // A press that is dragged off the bubble before release is no tap.
        QTest::mousePress(&bubble, Qt::LeftButton, {}, QPoint(60, 20));
        // x = 200 lies past the 120-pixel width, outside the bubble.
        QTest::mouseRelease(&bubble, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(taps.count(), 1);
    }
};

QTEST_MAIN(TestSpeechBubble)
#include "test_speech_bubble.moc"
