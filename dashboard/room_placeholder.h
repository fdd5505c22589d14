#pragma once

#include "base/time_source.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace zaz {

// Holds the room's place in the dashboard, 440 × 322 points, with the calls the dashboard
// makes of the room, until the room's picture joins the window.
class RoomPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit RoomPlaceholder(TimeSource &time, QWidget *parent = nullptr);

    // "day" for hours 6 to 15, "evening" for 16 to 18, "night" otherwise.
    static QString paletteName(int hour);
    QString paletteName() const { return paletteName(m_time.now().time().hour()); }

    void moveTo(const QString &spot);
    QString spot() const { return m_spot; }
    void say(const QString &text, double seconds = 6.0);
    QString bubbleText() const { return m_bubbleText; }
    void resume() { m_running = true; }
    void stop() { m_running = false; }
    bool running() const { return m_running; }

    std::function<void()> onActorTap;

    QSize sizeHint() const override { return {440, 322}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TimeSource &m_time;
    QString m_spot = QStringLiteral("idle");
    QString m_bubbleText;
    bool m_running = false;
};

} // namespace zaz
