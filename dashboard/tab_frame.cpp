/*
 * Wraps one content widget in margins and paints a rounded, bordered box behind it in the
 * palette's Mid and Base colours.
 */
#include "dashboard/tab_frame.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zaz {

namespace {

constexpr qreal frameRadius = 12;

} // namespace

TabFrame::TabFrame(QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(content);
}

void TabFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel pen falls on whole pixels instead of straddling the
    // edge and being cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(box, frameRadius, frameRadius);
}

} // namespace zaz
