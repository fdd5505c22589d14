/*
 * Builds a row of checkable Segment buttons in a QButtonGroup, each button's id equal to its
 * index, laid out with no margins or spacing so they read as one control. Each segment knows its
 * place in the row and rounds only its outer corners, drawing a divider on its right unless it
 * ends the row. The group's idClicked is forwarded as selected; setChecked does not emit it, so
 * setSelectedIndex stays quiet. Segments handle Return and Tab entry themselves.
 */
#include "dashboard/segmented_control.h"

#include "base/accent.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zaz {

namespace {

constexpr qreal segmentRadius = 6;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 5;

// A lone segment is "only", rounded on both sides; with count 3, index 0 gives first, 1 middle, 2
// last.
Segment::Position positionOf(qsizetype index, qsizetype count)
{
    if (count == 1)
        return Segment::Position::only;
    if (index == 0)
        return Segment::Position::first;
    return index == count - 1 ? Segment::Position::last : Segment::Position::middle;
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (qsizetype index = 0; index < labels.size(); ++index) {
        auto *segment = new Segment(labels[index], positionOf(index, labels.size()), this);
        // The index becomes the button's id, which checkedId and button(index) rely on.
        m_group->addButton(segment, static_cast<int>(index));
        row->addWidget(segment);
    }
    // With an empty label list button(0) is null, nothing is checked and selectedIndex returns -1.
    setSelectedIndex(0);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::selected);
}

int SegmentedControl::selectedIndex() const
{
    return m_group->checkedId();
}

void SegmentedControl::setSelectedIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}

int SegmentedControl::count() const
{
    return static_cast<int>(m_group->buttons().size());
}

Segment::Segment(const QString &label, Position position, QWidget *parent)
    : QAbstractButton(parent), m_position(position)
{
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // Expanding width lets the segments share the row; fixed height keeps the row one line tall.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Segment::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize Segment::minimumSizeHint() const
{
    // Never shrinks below its label plus padding, so the text is not clipped.
    return sizeHint();
}

void Segment::keyPressEvent(QKeyEvent *event)
{
    // Return chooses the segment with the focus, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Segment::focusInEvent(QFocusEvent *event)
{
    // Tab enters a row of segments at its selected one, as with radio buttons.
    const bool tabbing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Only redirects when another segment of the group is checked; focus arriving by click, or
    // with nothing checked, stays here.
    if (tabbing && !isChecked() && group() && group()->checkedButton()) {
        group()->checkedButton()->setFocus(event->reason());
        return;
    }
    QAbstractButton::focusInEvent(event);
}

void Segment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Rounded only on the control's outer sides: the rounded shape reaches past the
    // inner sides and is cut off there.
    QRectF shape = box;
    // Example: a middle segment's shape reaches 12 points past each inner side, so only straight
    // clipped edges show there.
    if (m_position == Position::first || m_position == Position::middle)
        shape.setRight(shape.right() + 2 * segmentRadius);
    if (m_position == Position::last || m_position == Position::middle)
        shape.setLeft(shape.left() - 2 * segmentRadius);
    QPainterPath outline;
    outline.addRoundedRect(shape, segmentRadius, segmentRadius);
    // Clipping to the widget cuts off the parts of the shape that reach past it.
    painter.setClipRect(rect());

    const QPalette &colours = palette();
    painter.fillPath(outline, isChecked() ? accent : colours.color(QPalette::Button));
    // A pressed, unselected segment gets a lighter overlay as feedback.
    if (isDown() && !isChecked())
        painter.fillPath(outline, colours.color(QPalette::Midlight));
    painter.setPen(QPen(colours.color(QPalette::Mid), 1));
    painter.drawPath(outline);
    // The divider between two segments is drawn by the left one at its right edge, where its
    // outline is clipped away.
    if (m_position == Position::first || m_position == Position::middle)
        painter.drawLine(QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom()));
    if (hasFocus()) {
        // The focus ring contrasts with the fill: highlighted-text colour on the accent, the
        // accent on a plain segment.
        painter.setPen(QPen(isChecked() ? colours.color(QPalette::HighlightedText) : accent, 1, Qt::DotLine));
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), segmentRadius - 2, segmentRadius - 2);
    }

    painter.setPen(isChecked() ? QColor(Qt::white) : colours.color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace zaz
