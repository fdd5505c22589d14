#include "dashboard/focus/focus_countdown.h"

#include "dashboard/focus/focus_settings.h"

#include <QtNumeric>

namespace zaz {

namespace {

// Wide enough for a percentage of any 64-bit length.
__extension__ typedef __int128 WideInt;

constexpr int halfWayMilestone = 50;
constexpr int lastTenthMilestone = 10;

const QString readyTitle = QStringLiteral("開始");
const QString runningTitle = QStringLiteral("一時停止");
const QString pausedTitle = QStringLiteral("再開");
const QString finishedTitle = QStringLiteral("もう一度");

// Where the room's mascot goes for each event; other events leave it where it is.
std::optional<QString> spotFor(CompanionEvent::Kind kind)
{
    switch (kind) {
    case CompanionEvent::Kind::focusMilestone:
    case CompanionEvent::Kind::focusStarted:
    case CompanionEvent::Kind::focusResumed:
        return QStringLiteral("desk");
    case CompanionEvent::Kind::focusPaused:
    case CompanionEvent::Kind::focusFinished:
        return QStringLiteral("sofa");
    case CompanionEvent::Kind::focusCancelled:
        return QStringLiteral("idle");
    case CompanionEvent::Kind::reminderDue:
    case CompanionEvent::Kind::greeting:
    case CompanionEvent::Kind::summoned:
        break;
    }
    return std::nullopt;
}

// a / b rounded toward negative infinity, for b > 0.
qint64 floorDivide(qint64 a, qint64 b)
{
    const qint64 quotient = a / b;
    return quotient * b > a ? quotient - 1 : quotient;
}

} // namespace

FocusCountdown::FocusCountdown(View &view, double scale, TimeSource &time)
    : m_view(view),
      m_scale(scale),
      m_time(time),
      m_tickTimer(time.repeatingTimer()),
      m_selectedSeconds(focusLength(shortBase, scale)),
      m_seconds(m_selectedSeconds)
{
    setButtonTitle(readyTitle);
    m_view.showRemaining(m_seconds);
}

FocusCountdown::State FocusCountdown::state() const
{
    if (running())
        return State::running;
    if (m_seconds == 0)
        return State::finished;
    return m_seconds >= m_selectedSeconds ? State::ready : State::paused;
}

qint64 FocusCountdown::remainingSeconds() const
{
    if (!m_startMsecs)
        return m_seconds;
    // The end minus now, rounded up to whole seconds: the seconds at the start less the
    // whole seconds gone since (more, if the clock was set back).
    qint64 elapsedMsecs = 0;
    if (qSubOverflow(m_time.now().toMSecsSinceEpoch(), *m_startMsecs, &elapsedMsecs))
        return 0;
    qint64 left = 0;
    if (qSubOverflow(m_secondsAtStart, floorDivide(elapsedMsecs, 1000), &left))
        left = std::numeric_limits<qint64>::max();
    return std::max<qint64>(left, 0);
}

int FocusCountdown::percentLeft() const
{
    if (m_selectedSeconds < 1)
        return 0;
    return static_cast<int>(WideInt(m_seconds) * 100 / m_selectedSeconds);
}

void FocusCountdown::changePreset(int index)
{
    m_presetIndex = index == 0 ? 0 : 1;
    resetTo(focusLength(index == 0 ? shortBase : longBase, m_scale));
}

void FocusCountdown::reset()
{
    resetTo(m_selectedSeconds);
}

void FocusCountdown::resetTo(qint64 length)
{
    // Whether a countdown had begun is judged against the length it ran with: a ready
    // countdown switched to the longer preset was never begun.
    const bool begun = running() || m_seconds < m_selectedSeconds;
    stopCounting();
    m_selectedSeconds = length;
    m_seconds = length;
    m_milestonesSent.clear();
    setButtonTitle(readyTitle);
    m_view.roomSay(QStringLiteral("少しだけ、一緒に集中しよう。"));
    updateDisplay();
    if (begun)
        emitEvent(CompanionEvent::focusCancelled());
}

void FocusCountdown::toggle()
{
    if (running()) {
        m_seconds = remainingSeconds();
        stopCounting();
        setButtonTitle(pausedTitle);
        m_view.roomSay(QStringLiteral("ひと息入れても大丈夫。"));
        emitEvent(CompanionEvent::focusPaused());
        return;
    }
    // A finished countdown runs again in full, shown at once in place of "完了".
    if (m_seconds == 0) {
        m_seconds = m_selectedSeconds;
        m_view.showRemaining(m_seconds);
    }
    setButtonTitle(runningTitle);
    m_view.roomSay(QStringLiteral("ここで見守ってるね。"));
    m_startMsecs = m_time.now().toMSecsSinceEpoch();
    m_secondsAtStart = m_seconds;
    m_tickTimer->start(tickInterval, [this] { tick(); });
    if (m_seconds < m_selectedSeconds) {
        emitEvent(CompanionEvent::focusResumed());
    } else {
        m_milestonesSent.clear();
        emitEvent(CompanionEvent::focusStarted());
    }
}

void FocusCountdown::tick()
{
    const qint64 left = remainingSeconds();
    if (left != m_seconds) {
        m_seconds = left;
        updateDisplay();
    }
    // Both milestones can fall in one tick (after the machine slept), half-way first;
    // when nothing is left, neither is sent and the countdown just finishes.
    const int percent = percentLeft();
    if (percent <= halfWayMilestone) {
        if (m_seconds > 0 && !m_milestonesSent.contains(halfWayMilestone)) {
            m_milestonesSent.insert(halfWayMilestone);
            emitEvent(CompanionEvent::focusMilestone(halfWayMilestone));
        }
        if (percent <= lastTenthMilestone && m_seconds > 0 && !m_milestonesSent.contains(lastTenthMilestone)) {
            m_milestonesSent.insert(lastTenthMilestone);
            emitEvent(CompanionEvent::focusMilestone(lastTenthMilestone));
        }
    }
    if (m_seconds == 0 && running())
        finish();
}

void FocusCountdown::finish()
{
    stopCounting();
    setButtonTitle(finishedTitle);
    m_view.playEndSound();
    m_view.showFinished();
    m_view.roomSay(QStringLiteral("おつかれさま。ひと息つこう。"));
    emitEvent(CompanionEvent::focusFinished());
}

void FocusCountdown::stopCounting()
{
    m_tickTimer->cancel();
    m_startMsecs.reset();
}

void FocusCountdown::updateDisplay()
{
    m_view.showRemaining(m_seconds);
    // A full countdown that was never started has nothing to report.
    if (!running() && m_seconds >= m_selectedSeconds)
        return;
    if (onFocusRemaining)
        onFocusRemaining(m_seconds);
}

void FocusCountdown::setButtonTitle(const QString &title)
{
    m_buttonTitle = title;
    m_view.setButtonTitle(title);
}

void FocusCountdown::emitEvent(const CompanionEvent &event)
{
    const CompanionEvent::Kind kind = event.kind();
    if (const std::optional<QString> spot = spotFor(kind))
        m_view.roomMove(*spot);
    const QString message = event.message(m_time.now());
    if (!message.isEmpty())
        m_view.roomSay(message);
    // A copy: the callback may replace itself.
    if (const auto forward = m_forward)
        forward(event);
    if (kind == CompanionEvent::Kind::focusCancelled || kind == CompanionEvent::Kind::focusFinished) {
        if (onFocusRemaining)
            onFocusRemaining(std::nullopt);
    }
    if (kind == CompanionEvent::Kind::focusStarted || kind == CompanionEvent::Kind::focusResumed) {
        // The window steps aside once the user has seen the countdown start, unless it
        // was paused again in the meantime. Each start has its own check: a pause and
        // resume in between must not put off the first one.
        std::erase_if(m_hideChecks, [](const std::unique_ptr<Timer> &check) { return !check->isActive(); });
        m_hideChecks.push_back(m_time.oneShotTimer());
        m_hideChecks.back()->start(hideDelay, [this] {
            if (running())
                m_view.hideWindow();
        });
    }
}

} // namespace zaz
