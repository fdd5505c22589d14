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

void SpeechBubble::setText(const QString &text, qsizetype keptEnd)
{
    if (text == m_text && keptEnd == m_keptEnd)
        return;
    m_text = text;
    m_keptEnd = qBound<qsizetype>(0, keptEnd, text.size());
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

SpeechBubble::Wrapped SpeechBubble::linesOf(const QString &text, int limit) const
{
    Wrapped wrapped;
    QStringList &lines = wrapped.lines;
    QTextLayout layout(text, m_font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_wrapWidth);
        if (lines.size() == limit - 1) {
            // The last line takes the rest of the text, cut with an ellipsis if it is longer.
            const QString rest = text.mid(line.textStart()).simplified();
            const QString cut = QFontMetricsF(m_font).elidedText(rest, Qt::ElideRight, m_wrapWidth);
            lines << cut;
            wrapped.cut = cut != rest;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return wrapped;
}

void SpeechBubble::wrap(int width)
{
    m_wrapWidth = qMax(width, 1);
    m_lines.clear();
    if (m_text.isEmpty())
        return;
    const Wrapped whole = linesOf(m_text, maxLines);
    m_lines = whole.lines;
    if (!whole.cut || m_keptEnd == 0)
        return;
    // Too long, with an end to keep: the longest start of the rest that fits with an
    // ellipsis and the end. Beyond the first few hundred characters none can fit.
    const QString end = m_text.right(m_keptEnd);
    const QString start = m_text.first(qMin<qsizetype>(m_text.size() - m_keptEnd, 512));
    const auto shortened = [&](qsizetype length) {
        if (length > 0 && length < start.size() && start.at(length - 1).isHighSurrogate())
            --length;
        return start.first(length) + QStringLiteral("…") + end;
    };
    qsizetype fits = -1;
    qsizetype low = 0;
    qsizetype high = start.size();
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        if (!linesOf(shortened(middle), maxLines).cut) {
            fits = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (fits >= 0)
        m_lines = linesOf(shortened(fits), maxLines).lines;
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
