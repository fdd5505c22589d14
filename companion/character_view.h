#pragma once

#include "companion/flip_book.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

namespace zaz {

// The mascot as a flip-book of pixel-art frames. Draws the current frame at a whole
// number of device pixels per art pixel, turns a click into `onOpen` and, when allowed,
// drags the window it sits in once the pointer has moved further than the platform's
// drag distance (a hand that trembles during a click still clicks).
class CharacterView : public QWidget {
    Q_OBJECT
public:
    // Plays the program's own animation file on the given clock and timers.
    explicit CharacterView(TimeSource &time, QWidget *parent = nullptr);
    // Plays from the given flip-book (tests give one with fixtures and a fake timer).
    explicit CharacterView(std::unique_ptr<FlipBook> flipBook, QWidget *parent = nullptr);

    void play(const QString &motion) { m_flipBook->play(motion); }
    void stop() { m_flipBook->stop(); }
    void resume() { m_flipBook->resume(); }
    const QString &currentMotion() const { return m_flipBook->currentMotion(); }
    const FlipBook &flipBook() const { return *m_flipBook; }

    // Dragging the view moves its window; when false every click counts as a click.
    bool allowsWindowDrag = true;
    // Called on a click (a press and release that did not drag the window).
    std::function<void()> onOpen;
    // Called when a drag of the window begins, and when it is let go.
    std::function<void()> onDragStarted;
    std::function<void()> onDragFinished;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<FlipBook> m_flipBook;
    QPointF m_dragOrigin; // the last press, in window coordinates
    QPointF m_pressedAt;  // the last press, on the screen
    bool m_didDrag = false;
};

} // namespace zaz
