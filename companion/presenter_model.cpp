/*
 * Decides when the floating companion appears, speaks, moves and leaves, and tells a PresenterView
 * what to draw. show and dismiss run the visible and hidden cycle with two one-shot timers, one
 * hiding the window and one hiding only the bubble; being pinned, stepped aside, put away or
 * dragged are flags these paths check. Places come from the remembered drop point snapped into the
 * current screen area, else the layout's resting corner; the hidden origin lies beyond the nearest
 * edge. The view reports a finished slide-out through slideOutFinished.
 */
#include "companion/presenter_model.h"

#include "companion/companion_clock.h"
#include "companion/companion_layout.h"

#include <utility>

namespace zaz {

PresenterModel::PresenterModel(PresenterView &view, QSize characterSize, Environment environment)
    : m_view(view),
      m_environment(std::move(environment)),
      m_hideTimer(m_environment.time.oneShotTimer()),
      m_bubbleTimer(m_environment.time.oneShotTimer()),
      m_characterSize(characterSize)
{
}

PresenterModel::State PresenterModel::state() const
{
    if (!m_visible)
        return State::hidden;
    return m_pinned ? State::pinned : State::shown;
}

QSize PresenterModel::windowSize() const
{
    return CompanionLayout::contentSize(m_characterSize);
}

QRect PresenterModel::areaAt(QPoint point) const
{
    // Without a per-point lookup every point maps to the one screen frame.
    return m_environment.screenAreaAt ? m_environment.screenAreaAt(point) : m_environment.screenFrame();
}

QPoint PresenterModel::restingOrigin() const
{
    if (m_place) {
        // Inside the area as it is now: a panel may have grown over the place since.
        const QRect window(*m_place, windowSize());
        const QRect area = areaAt(window.center());
        if (!area.isEmpty())
            return CompanionLayout::snappedOrigin(window, area);
    }
    return CompanionLayout::restingOrigin(m_environment.screenFrame(), windowSize());
}

QPoint PresenterModel::hiddenOrigin() const
{
    // Starting from the resting place, the window leaves and enters through the edge nearest to
    // it.
    const QRect window(restingOrigin(), windowSize());
    QRect area = areaAt(window.center());
    if (area.isEmpty())
        area = m_environment.screenFrame();
    return CompanionLayout::hiddenOriginBeyondNearestEdge(window, area);
}

void PresenterModel::cancelTimers()
{
    m_hideTimer->cancel();
    m_bubbleTimer->cancel();
}

void PresenterModel::show(const CompanionEvent &event)
{
    // Put away, the companion says nothing; a reminder that came due meanwhile waits
    // for its return, as it would be lost otherwise.
    if (m_putAway) {
        if (event.kind() == CompanionEvent::Kind::reminderDue)
            m_heldReminder = event;
        return;
    }
    cancelTimers();
    // A cancelled focus session says nothing; it only sends the companion away, or hides the
    // bubble when pinned.
    if (event.kind() == CompanionEvent::Kind::focusCancelled) {
        dismiss();
        return;
    }
    // Greeting and summoned read the clock: read it once so text and motion agree.
    const QDateTime now = m_environment.time.now();
    const QString message = event.message(now);
    const QString motion = event.motion(now);
    m_view.setBubbleText(message, event.keptEnd());
    m_view.setBubbleVisible(!message.isEmpty());

    // The same motion on a visible window is not played again, so the running animation isn't
    // restarted.
    if (!(m_visible && m_view.currentMotion() == motion)) {
        m_view.playMotion(motion);
        if (!m_visible) {
            // Placed beyond the edge before being ordered front, so it never flashes at its
            // resting place.
            m_view.placeAt(hiddenOrigin());
            m_view.orderFront();
            m_visible = true;
            m_view.slideTo(restingOrigin(), PresenterView::Slide::in);
        }
    }

    const auto duration = event.duration();
    // A pinned companion never leaves on its own; then, and for events without a duration, only
    // the bubble goes after its speech time.
    if (duration && !m_pinned)
        m_hideTimer->start(*duration, [this] { dismiss(); });
    else
        m_bubbleTimer->start(event.bubbleSeconds(), [this] { m_view.setBubbleVisible(false); });
}

void PresenterModel::dismiss()
{
    cancelTimers();
    if (m_pinned) {
        m_view.setBubbleVisible(false);
        return;
    }
    // Never out from under the pointer: the drop decides how long it stays.
    if (!m_dragging)
        slideOut();
}

void PresenterModel::slideOut()
{
    // Already hidden or sliding out: no second slide.
    if (!m_visible)
        return;
    m_visible = false;
    m_view.slideTo(hiddenOrigin(), PresenterView::Slide::out);
}

void PresenterModel::slideOutFinished()
{
    // A show during the slide made the window visible again: it stays.
    if (m_visible)
        return;
    m_view.orderOut();
    m_view.stopMotion();
}

void PresenterModel::setPinned(bool pinned)
{
    if (!pinned) {
        m_pinned = false;
        dismiss();
        return;
    }
    m_pinned = true;
    m_hideTimer->cancel();
    if (mayShow())
        showPinned();
}

void PresenterModel::showPinned()
{
    m_view.setBubbleVisible(false);
    m_view.playMotion(CompanionClock::motion(m_environment.time.now()));
    if (!m_visible) {
        m_view.placeAt(restingOrigin());
        m_view.orderFront();
        m_visible = true;
    }
}

void PresenterModel::stepAside(bool aside)
{
    if (aside == m_steppedAside)
        return;
    m_steppedAside = aside;
    if (!aside) {
        if (m_pinned && mayShow())
            showPinned();
        return;
    }
    cancelTimers();
    // The window slides out pinned or not; m_pinned stays, so stepping back in shows it pinned
    // again.
    slideOut();
}

void PresenterModel::setPutAway(bool putAway)
{
    if (putAway == m_putAway)
        return;
    m_putAway = putAway;
    if (!putAway) {
        if (m_pinned && mayShow())
            showPinned();
        // The held reminder is taken out before show runs, so it is said only once.
        if (std::optional<CompanionEvent> held = std::exchange(m_heldReminder, std::nullopt))
            show(*held);
        return;
    }
    // A drag is forgotten, so later dismisses and placements no longer wait for a drop.
    m_dragging = false;
    cancelTimers();
    slideOut();
}

void PresenterModel::startDrag()
{
    m_dragging = true;
    m_hideTimer->cancel();
    // Caught while sliding out: it is on screen again, in the user's hand.
    m_visible = true;
}

QPoint PresenterModel::dropAt(QPoint origin)
{
    m_dragging = false;
    const QRect window(origin, windowSize());
    QRect area = areaAt(window.center());
    if (area.isEmpty())
        area = m_environment.screenFrame();
    // The snapped point, not the raw drop point, is remembered and returned.
    m_place = CompanionLayout::snappedOrigin(window, area);
    m_view.placeAt(*m_place);
    // Unpinned, the window stays for stayAfterDrop and then slides out.
    if (!m_pinned)
        m_hideTimer->start(stayAfterDrop, [this] { dismiss(); });
    return *m_place;
}

void PresenterModel::setPlace(std::optional<QPoint> origin)
{
    m_place = origin;
    if (m_visible && !m_dragging)
        m_view.placeAt(restingOrigin());
}

void PresenterModel::resize(QSize characterSize)
{
    m_characterSize = characterSize;
    m_view.resizeContent(characterSize);
    if (m_visible && !m_dragging)
        m_view.placeAt(restingOrigin());
}

void PresenterModel::screensChanged()
{
    // A window sliding out keeps going; it is ordered out at the end anyway.
    if (m_visible && !m_dragging)
        m_view.placeAt(restingOrigin());
}

} // namespace zaz
