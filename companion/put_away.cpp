/*
 * Records when the companion's put-away ends, keeps that time in the settings and polls the clock
 * with a one-shot timer. start and restore both go through set, which arms or cancels the timer
 * and calls onChanged only when active() flips. check either ends the spell or re-arms it.
 */
#include "companion/put_away.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace zaz {

namespace {

const QString putAwayUntilKey = QStringLiteral("companionPutAwayUntil");

// For example, at 22:30 an hour ends at 23:30, and the rest of the day ends at 00:00 of the next
// date, 90 minutes later.
QDateTime endOf(PutAway::Span span, const QDateTime &now)
{
    if (span == PutAway::Span::anHour)
        return now.addSecs(3600);
    // The start of the next local day.
    return QDateTime(now.date().addDays(1), QTime(0, 0));
}

} // namespace

PutAway::PutAway(SettingsStore &settings, TimeSource &time)
    : m_settings(settings), m_time(time), m_timer(time.oneShotTimer())
{
}

void PutAway::restore()
{
    const QDateTime kept = QDateTime::fromString(m_settings.readString(putAwayUntilKey), Qt::ISODateWithMs);
    const QDateTime now = m_time.now();
    // The furthest any span can reach from now; a day and an hour allows for a change of
    // clock (summer time) in between.
    if (!kept.isValid() || kept <= now || kept > now.addSecs(25 * 3600)) {
        // Only writes when something is there, so a missing key stays missing.
        if (!m_settings.readString(putAwayUntilKey).isEmpty())
            m_settings.setValue(putAwayUntilKey, QString());
        return;
    }
    set(kept);
}

void PutAway::start(Span span)
{
    const QDateTime until = endOf(span, m_time.now());
    // Written in UTC with milliseconds, in the format restore parses.
    m_settings.setValue(putAwayUntilKey, until.toUTC().toString(Qt::ISODateWithMs));
    set(until);
}

void PutAway::end()
{
    if (!m_until)
        return;
    m_settings.setValue(putAwayUntilKey, QString());
    set(std::nullopt);
}

void PutAway::set(std::optional<QDateTime> until)
{
    const bool was = active();
    m_until = std::move(until);
    if (m_until)
        arm();
    else
        m_timer->cancel();
    // Calling start again while already away only moves the end and re-arms the timer, with no
    // onChanged.
    if (was != active() && onChanged)
        onChanged(active());
}

void PutAway::arm()
{
    const auto left = std::chrono::milliseconds(m_time.now().msecsTo(*m_until));
    // Waits at most checkInterval: with 59 minutes left, check runs after a minute and re-arms. An
    // end already passed during sleep gives 0 ms.
    m_timer->start(std::clamp<std::chrono::milliseconds>(left, 0ms, checkInterval), [this] { check(); });
}

void PutAway::check()
{
    // Only reached from the timer, which is armed only while m_until is set.
    if (m_time.now() >= *m_until)
        end();
    else
        arm();
}

} // namespace zaz
