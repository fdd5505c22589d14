/*
 * Stands in for the room view with the same calls: it stores the spot and bubble text and paints
 * them as centred text on a light fill; say ignores its seconds and painting ignores the running
 * flag.
 */
#include "dashboard/room_placeholder.h"

#include <QPainter>

namespace zaz {

RoomPlaceholder::RoomPlaceholder(TimeSource &time, QWidget *parent) : QWidget(parent), m_time(time)
{
}

QString RoomPlaceholder::paletteName(int hour)
{
    if (hour >= 6 && hour <= 15)
        return QStringLiteral("day");
    if (hour >= 16 && hour <= 18)
        return QStringLiteral("evening");
    return QStringLiteral("night");
}

void RoomPlaceholder::moveTo(const QString &spot)
{
    static const QStringList spots{"idle", "desk", "sofa", "bed"};
    // Any name outside the four falls back to "idle", so the spot shown is always one of them.
    m_spot = spots.contains(spot) ? spot : QStringLiteral("idle");
    update();
}

void RoomPlaceholder::say(const QString &text, double)
{
    m_bubbleText = text;
    update();
}

void RoomPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.93f, 0.91f, 0.95f));
    painter.drawText(rect(), Qt::AlignCenter, m_spot + u'\n' + m_bubbleText);
}

void RoomPlaceholder::mouseReleaseEvent(QMouseEvent *)
{
    if (onActorTap)
        onActorTap();
}

} // namespace zaz
