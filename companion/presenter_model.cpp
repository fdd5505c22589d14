#include "companion/presenter_model.h"

#include "companion/companion_clock.h"
#include "companion/companion_layout.h"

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

QPoint PresenterModel::restingOrigin() const
{
    return CompanionLayout::restingOrigin(m_environment.screenFrame(), windowSize());
}

QPoint PresenterModel::hiddenOrigin() const
{
    return CompanionLayout::hiddenOrigin(m_environment.screenFrame(), windowSize());
}

void PresenterModel::cancelTimers()
{
    m_hideTimer->cancel();
    m_bubbleTimer->cancel();
}

void PresenterModel::show(const CompanionEvent &event)
{
    cancelTimers();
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

    if (!(m_visible && m_view.currentMotion() == motion)) {
        m_view.playMotion(motion);
        if (!m_visible) {
            m_view.placeAt(hiddenOrigin());
            m_view.orderFront();
            m_visible = true;
            m_view.slideTo(restingOrigin(), PresenterView::Slide::in);
        }
    }

    const auto duration = event.duration();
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
    if (!m_steppedAside)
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
        if (m_pinned)
            showPinned();
        return;
    }
    cancelTimers();
    if (m_visible) {
        m_visible = false;
        m_view.slideTo(hiddenOrigin(), PresenterView::Slide::out);
    }
}

void PresenterModel::resize(QSize characterSize)
{
    m_characterSize = characterSize;
    m_view.resizeContent(characterSize);
    if (m_visible)
        m_view.placeAt(restingOrigin());
}

void PresenterModel::screensChanged()
{
    // A window sliding out keeps going; it is ordered out at the end anyway.
    if (m_visible)
        m_view.placeAt(restingOrigin());
}

} // namespace zaz
