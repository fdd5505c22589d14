#pragma once

#include "dashboard/room/room_view_model.h"

#include <QWidget>

#include <functional>

namespace zaz {

class SpeechBubble;

// The dashboard's picture of the mascot's room, lit for the hour, with the mascot at its
// place, blinking, and a speech bubble above it. The picture is drawn one canvas pixel per
// device pixel, centred, on a background of the hour's light; the room is rendered at the
// density of the screen the view is on (see RoomPictureFit) and kept in a cache.
//
// The owner chooses where the mascot is (moveTo), what it says (say) and when it blinks
// (resume when shown, stop when hidden); every click in the view, bubble included, calls
// onActorTap. Preferred size: 440 × 322 points; the picture itself is 414 × 321.
class RoomView : public QWidget {
    Q_OBJECT
public:
    // The time source gives the clock that picks the light and the blink and bubble timers;
    // it must outlive the view.
    explicit RoomView(TimeSource &time, QWidget *parent = nullptr);

    // "day", "evening" or "night" for an hour; without one, for the current hour.
    static QString paletteName(int hour) { return RoomViewModel::paletteName(hour); }
    QString paletteName() const { return paletteName(m_model.hour()); }

    // "idle", "desk", "sofa" or "bed"; any other name puts the mascot on "idle".
    void moveTo(const QString &spot);
    QString spot() const { return m_model.spot(); }

    // Shows the text above the mascot for the given seconds; an empty text hides the bubble.
    void say(const QString &text, double seconds = 6.0);

    void resume();
    void stop();

    std::function<void()> onActorTap;

    QSize sizeHint() const override;

    // For tests and tools: the state behind the picture, and the bubble.
    const RoomViewModel &model() const { return m_model; }
    const SpeechBubble &bubble() const { return *m_bubble; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showBubble();
    void layoutBubble();
    void tap();

    RoomViewModel m_model;
    SpeechBubble *m_bubble;
    // The device pixel ratio the bubble was last placed for.
    qreal m_bubbleRatio = 0;
};

} // namespace zaz
