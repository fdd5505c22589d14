#include "companion/character_view.h"

#include "base/resource_path.h"
#include "companion/pixel_art_fit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace zaz {

CharacterView::CharacterView(TimeSource &time, QWidget *parent)
    : CharacterView(std::make_unique<FlipBook>(bundledAnimations(), resource, time.oneShotTimer()), parent)
{
}

CharacterView::CharacterView(std::unique_ptr<FlipBook> flipBook, QWidget *parent)
    : QWidget(parent), m_flipBook(std::move(flipBook))
{
    // Redraw only when another picture comes on show.
    m_flipBook->onImageChanged = [this] { update(); };
    m_flipBook->play(QString::fromLatin1(FlipBook::fallbackMotion));
}

void CharacterView::paintEvent(QPaintEvent *)
{
    const QImage &image = m_flipBook->currentImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    // Smoothing would blur the art's pixel edges even at whole-number scales.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pixelArtRect(size(), devicePixelRatioF(), image.size()), image, QRectF(image.rect()));
}

void CharacterView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragOrigin = mapTo(window(), event->position());
    m_pressedAt = event->globalPosition();
    m_didDrag = false;
}

void CharacterView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !allowsWindowDrag)
        return QWidget::mouseMoveEvent(event);
    if (!m_didDrag) {
        if ((event->globalPosition() - m_pressedAt).manhattanLength() <= QApplication::startDragDistance())
            return;
        m_didDrag = true;
        if (onDragStarted)
            onDragStarted();
    }
    // Keep the grab point under the pointer: the window's client area goes to the pointer
    // minus the press point; move() places the frame, which may sit outside the client area.
    QWidget *win = window();
    const QPoint clientTopLeft = (event->globalPosition() - m_dragOrigin).toPoint();
    win->move(clientTopLeft - (win->geometry().topLeft() - win->pos()));
}

void CharacterView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (allowsWindowDrag && m_didDrag) {
        m_didDrag = false;
        if (onDragFinished)
            onDragFinished();
        return;
    }
    if (onOpen)
        onOpen();
}

} // namespace zaz
