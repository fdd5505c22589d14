#include "dashboard/room/room_view.h"

#include "dashboard/room/room_bubble_layout.h"
#include "dashboard/room/room_picture_fit.h"
#include "widgets/speech_bubble.h"

#include <QMouseEvent>
#include <QPainter>

namespace zaz {

namespace {

// The bubble's bottom stays this many canvas pixels per density above the mascot's foot:
// the standing mascot is 72 tall at density 1 (144 at 2), the seated ones less.
constexpr int headroomPixels = 76;
// And this many points more.
constexpr qreal headroomGap = 4;

} // namespace

RoomView::RoomView(TimeSource &time, QWidget *parent) : QWidget(parent), m_model(time), m_bubble(new SpeechBubble(this))
{
    // The background is filled on every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bubble->hide();
    connect(m_bubble, &SpeechBubble::tapped, this, &RoomView::tap);
    m_model.onPictureChanged = [this] { update(); };
    m_model.onBubbleChanged = [this] { showBubble(); };
    layoutBubble();
}

void RoomView::moveTo(const QString &spot)
{
    m_model.moveTo(spot);
}

void RoomView::say(const QString &text, double seconds)
{
    m_model.say(text, seconds);
}

void RoomView::resume()
{
    m_model.resume();
}

void RoomView::stop()
{
    m_model.stop();
}

QSize RoomView::sizeHint() const
{
    return {440, 322};
}

void RoomView::showBubble()
{
    m_bubble->setText(m_model.bubbleText());
    layoutBubble();
    m_bubble->setVisible(m_model.bubbleVisible());
}

void RoomView::layoutBubble()
{
    const qreal ratio = devicePixelRatioF();
    m_bubbleRatio = ratio;
    const int density = RoomPictureFit::density(ratio);
    const RoomViewModel::Geometry geometry = m_model.geometry(density);
    const QPointF origin = RoomPictureFit::deviceOrigin(size(), ratio, geometry.canvasSize);
    const RoomBubbleLayout layout{size(), (origin + QPointF(geometry.foot.x, geometry.foot.y)) / ratio,
        headroomPixels * density / ratio + headroomGap, m_bubble->oneLineWidth(),
        [this](int width) { return m_bubble->fittingHeight(width); }};
    m_bubble->setGeometry(layout.frame());
}

void RoomView::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The window moved to a screen of another ratio: the mascot is now drawn elsewhere.
    if (ratio != m_bubbleRatio)
        layoutBubble();
    const int hour = m_model.hour();
    const QImage &picture = m_model.picture(hour, RoomPictureFit::density(ratio));

    QPainter painter(this);
    // Draw in device pixels: one canvas pixel on one device pixel, never resampled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QTransform toDevice = painter.deviceTransform();
    const QPointF deviceOffset(toDevice.dx(), toDevice.dy());
    // At a fractional ratio the room is drawn at the whole ratio below, smaller than its
    // place: the hour's backdrop keeps the size it has at that ratio, centred as the room
    // is, and the window's own colour goes round it, a margin rather than a dark frame.
    const QSize backdrop = size() * RoomPictureFit::density(ratio);
    painter.fillRect(QRectF(QPointF(), QSizeF(size()) * ratio), palette().window());
    painter.fillRect(QRectF(RoomPictureFit::deviceOrigin(size(), ratio, backdrop, deviceOffset), QSizeF(backdrop)),
        RoomViewModel::darkBackground(hour) ? QColor::fromRgbF(0.1f, 0.1f, 0.1f)
                                            : QColor::fromRgbF(0.93f, 0.91f, 0.95f));
    if (picture.isNull())
        return;
    painter.drawImage(RoomPictureFit::deviceOrigin(size(), ratio, picture.size(), deviceOffset), picture);
}

void RoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBubble();
}

void RoomView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press is what brings the release here.
    event->accept();
}

void RoomView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void RoomView::tap()
{
    if (onActorTap)
        onActorTap();
}

} // namespace zaz
