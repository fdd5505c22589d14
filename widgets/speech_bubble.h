#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace zaz {

// A rounded bubble with one short text of at most two lines, centred. Used above the
// companion and in the dashboard's room; the owner places and sizes it.
class SpeechBubble : public QWidget {
    Q_OBJECT
public:
    explicit SpeechBubble(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Sets the text. One too long for two lines is cut with an ellipsis: before its last
    // `keptEnd` characters when given, so that the end of a sentence stays, else at the end.
    void setText(const QString &text, qsizetype keptEnd = 0);

    // Wraps the text at width − 24 and returns the height it needs there, plus 16. No
    // maximum: callers cap it.
    int fittingHeight(int width);
    // The text's width on one line.
    qreal oneLineWidth() const;
    // The size the bubble takes for its text: as wide as the text on one line plus room
    // (96 to 240), as tall as the text wrapped at that width (at most 60). Wraps the text
    // at that width.
    QSize fittedSize();
    // The lines as drawn at the current wrapping width; the second one ends in an ellipsis
    // when the text needs more.
    const QStringList &lines() const { return m_lines; }

    static QFont textFont();
    static constexpr int maxLines = 2;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Wrapped {
        QStringList lines;
        // Whether the last line was cut with an ellipsis.
        bool cut = false;
    };

    void wrap(int width);
    // `text` wrapped at the current width into at most `limit` lines, the last one cut with
    // an ellipsis when the text needs more.
    Wrapped linesOf(const QString &text, int limit) const;

    QString m_text;
    qsizetype m_keptEnd = 0;
    QFont m_font;
    int m_wrapWidth = 0;
    QStringList m_lines;
};

} // namespace zaz
