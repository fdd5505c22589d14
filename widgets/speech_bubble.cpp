#include "widgets/speech_bubble.h"

#include "base/accent.h"
#include "widgets/speech_bubble_metrics.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace zaz {

namespace {

namespace Metrics = zaz::SpeechBubbleMetrics;

constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 1;

} // namespace

SpeechBubble::SpeechBubble(QWidget *parent) : QWidget(parent), m_font(textFont())
{
    // The text is drawn here rather than by a child label: a label has no line limit.
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont SpeechBubble::textFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

void SpeechBubble::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    wrap(m_wrapWidth);
    updateGeometry();
    update();
}

qreal SpeechBubble::oneLineWidth() const
{
    return QFontMetricsF(m_font).horizontalAdvance(m_text);
}

QSize SpeechBubble::fittedSize()
{
    const int width = Metrics::widthFor(oneLineWidth());
    return {width, qMin(fittingHeight(width), Metrics::maxHeight)};
}

int SpeechBubble::fittingHeight(int width)
{
    wrap(width - 2 * Metrics::sideInset);
    const qreal lineHeight = QFontMetricsF(m_font).height();
    return qCeil(lineHeight * m_lines.size()) + 2 * Metrics::verticalInset;
}

void SpeechBubble::wrap(int width)
{
    m_wrapWidth = qMax(width, 1);
    m_lines.clear();
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, m_font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_wrapWidth);
        if (m_lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut with an ellipsis if it is longer.
            const QString rest = m_text.mid(line.textStart()).simplified();
            m_lines << QFontMetricsF(m_font).elidedText(rest, Qt::ElideRight, m_wrapWidth);
            break;
        }
        m_lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
}

void SpeechBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    wrap(width() - 2 * Metrics::sideInset);
}

void SpeechBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours are looked up on every paint so they follow a change of light or dark theme.
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.96f);
    QColor border = accent;
    border.setAlphaF(0.35f);

    const qreal half = borderWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
    painter.fillPath(outline, background);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(outline);

    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(m_font);
    const QRectF textArea = QRectF(rect()).adjusted(
        Metrics::sideInset, Metrics::verticalInset, -Metrics::sideInset, -Metrics::verticalInset);
    // Lines that do not fit the height are left out rather than drawn over the border.
    const int shown = qMin<int>(m_lines.size(), qMax(1, int(textArea.height() / metrics.height())));
    qreal y = textArea.center().y() - metrics.height() * shown / 2;
    for (int i = 0; i < shown; ++i) {
        painter.drawText(QRectF(textArea.left(), y, textArea.width(), metrics.height()), Qt::AlignCenter, m_lines[i]);
        y += metrics.height();
    }
}

void SpeechBubble::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press is what brings the release here.
    event->accept();
}

void SpeechBubble::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace zaz
