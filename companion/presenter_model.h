#pragma once

#include "base/time_source.h"
#include "companion/companion_event.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zaz {

// What the presenter's model asks of the companion window. The real window animates;
// a test double records.
class PresenterView {
public:
    enum class Slide {
        in,  // 0.35 s, ease-out
        out, // 0.3 s, ease-in; the view calls PresenterModel::slideOutFinished at the end
    };

    virtual ~PresenterView() = default;
    virtual QString currentMotion() const = 0;
    virtual void playMotion(const QString &motion) = 0;
    virtual void stopMotion() = 0;
    // Shows `text`; one too long is shortened before its last `keptEnd` characters.
    virtual void setBubbleText(const QString &text, qsizetype keptEnd) = 0;
    virtual void setBubbleVisible(bool visible) = 0;
    // Lays the window's content out for a new character size.
    virtual void resizeContent(QSize characterSize) = 0;
    // Moves the window at once, ending any slide (without its end call).
    virtual void placeAt(QPoint origin) = 0;
    virtual void slideTo(QPoint origin, Slide slide) = 0;
    // Shows the window above others without taking focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};

// The companion window's state: Hidden, Shown (for a while) or Pinned (stays), the
// timers that hide the bubble or the whole window, and where the window goes: the
// bottom-right corner of the primary screen, or where the user put it down. The clock,
// the timers and the screens are given, so all of it runs without a display.
class PresenterModel {
public:
    enum class State { hidden, shown, pinned };

    struct Environment {
        TimeSource &time;
        // The usable area of the primary screen, whose corner is the companion's home.
        std::function<QRect()> screenFrame;
        // The usable area of the screen that holds a point; an empty rectangle for a
        // point on no screen. Left empty, every point is on the primary screen.
        std::function<QRect(QPoint)> screenAreaAt = {};
    };

    // How long a companion put down, and not pinned, stays before it slides out.
    static constexpr std::chrono::seconds stayAfterDrop{10};

    PresenterModel(PresenterView &view, QSize characterSize, Environment environment);

    // Says the event's text, plays its motion and slides the window in if needed.
    void show(const CompanionEvent &event);
    // Hides the bubble when pinned; otherwise slides the window out.
    void dismiss();
    // Pinning shows the window at once (unless stepped aside); unpinning slides it out.
    void setPinned(bool pinned);
    // Out of the way of a full-screen window: the window slides out and stays out, pinned
    // or not, until stepped back; a pinned one then comes back.
    void stepAside(bool aside);
    // Keeps the window's margins to the screen edges.
    void resize(QSize characterSize);
    // Screens were added, removed or changed their usable area.
    void screensChanged();
    // The end of a slide-out that no show interrupted.
    void slideOutFinished();

    // The user has started dragging the window: it stays under the pointer, wherever a
    // slide had it going, until dropped.
    void startDrag();
    // The user let go of the window at `origin`: it snaps to the edges near it on that
    // screen (the primary one's when dropped outside every screen) and rests there from now
    // on. Returns where it rests.
    QPoint dropAt(QPoint origin);
    // Where the window rests: somewhere the user put it, or the corner for nothing.
    void setPlace(std::optional<QPoint> origin);
    std::optional<QPoint> place() const { return m_place; }

    // Put away for a while: the window slides out and nothing brings it back, pinned or
    // not, until it is no longer put away; a pinned one then comes back. Events meanwhile
    // are not shown, except the last reminder that came due, which it says on its return.
    void setPutAway(bool putAway);
    bool putAway() const { return m_putAway; }

    State state() const;
    bool visible() const { return m_visible; }
    bool pinned() const { return m_pinned; }
    // Only the flag, without what setPinned does.
    void setPinnedFlag(bool pinned) { m_pinned = pinned; }
    QSize characterSize() const { return m_characterSize; }
    QSize windowSize() const;
    QPoint restingOrigin() const;
    QPoint hiddenOrigin() const;
    bool hideTimerActive() const { return m_hideTimer->isActive(); }
    bool bubbleTimerActive() const { return m_bubbleTimer->isActive(); }

private:
    void cancelTimers();
    void showPinned();
    // Neither stepped aside nor put away.
    bool mayShow() const { return !m_steppedAside && !m_putAway; }
    void slideOut();
    QRect areaAt(QPoint point) const;

    PresenterView &m_view;
    Environment m_environment;
    std::unique_ptr<Timer> m_hideTimer;
    std::unique_ptr<Timer> m_bubbleTimer;
    bool m_visible = false;
    bool m_pinned = false;
    bool m_steppedAside = false;
    bool m_putAway = false;
    bool m_dragging = false;
    QSize m_characterSize;
    std::optional<QPoint> m_place;
    std::optional<CompanionEvent> m_heldReminder;
};

} // namespace zaz
