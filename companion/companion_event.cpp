/*
 * Builds the companion's reactions from a kind plus an optional payload: the factories set the
 * kind, and for milestones and reminders also the percentage or the title. message, motion and
 * duration each switch over the kind. Greeting and summoned defer to CompanionClock at the moment
 * passed in, so a fixed moment always gives the same text and motion. keptEnd pairs with message
 * so that a shortened reminder bubble keeps its closing phrase.
 */
#include "companion/companion_event.h"

#include "companion/companion_clock.h"

namespace zaz {

namespace {

// What follows a reminder's title: a bubble shortens the title rather than lose it.
// A literal, not a QString: messages may be made while other files' statics are set up.
constexpr QStringView reminderEnding = u"」の時間だよ。";

} // namespace

// The percentage is stored as given; message and motion compare it with almostDoneBelow, so 10
// counts as almost done while 11 or 50 counts as halfway.
CompanionEvent CompanionEvent::focusMilestone(int percentLeft)
{
    CompanionEvent event(Kind::focusMilestone);
    event.m_percentLeft = percentLeft;
    return event;
}

CompanionEvent CompanionEvent::reminderDue(const QString &title)
{
    CompanionEvent event(Kind::reminderDue);
    event.m_title = title;
    return event;
}

// Equals the length, in UTF-16 units as QString counts them, of the ending that message appends
// after the title; other kinds keep nothing.
qsizetype CompanionEvent::keptEnd() const
{
    return m_kind == Kind::reminderDue ? reminderEnding.size() : 0;
}

QString CompanionEvent::message(const QDateTime &now) const
{
    switch (m_kind) {
    case Kind::focusMilestone:
        return m_percentLeft < almostDoneBelow ? QStringLiteral("あと少し。")
                                               : QStringLiteral("半分きたよ。いい調子。");
    case Kind::reminderDue:
        // The title goes in exactly as given: not trimmed, not shortened.
        return QStringLiteral("「") + m_title + reminderEnding.toString();
    case Kind::greeting:
        return CompanionClock::greeting(now);
    case Kind::focusStarted:
        return QStringLiteral("ここで見守ってるね。");
    case Kind::focusPaused:
        return QStringLiteral("ひと息入れても大丈夫。");
    case Kind::focusResumed:
        return QStringLiteral("また一緒にやろう。");
    case Kind::focusCancelled:
        return QString();
    case Kind::focusFinished:
        return QStringLiteral("おつかれさま。ひと息つこう。");
    case Kind::summoned:
        return QStringLiteral("呼んだ？ ここにいるよ。");
    }
    // Every kind returns above, so this is reached only for a value outside the enum.
    Q_UNREACHABLE();
    return QString();
}

QString CompanionEvent::motion(const QDateTime &now) const
{
    switch (m_kind) {
    case Kind::focusMilestone:
        return m_percentLeft < almostDoneBelow ? QStringLiteral("idle-cheerful") : QStringLiteral("day");
    case Kind::reminderDue:
        return QStringLiteral("idle-cheerful");
    case Kind::greeting:
    case Kind::summoned:
        // Both follow the clock's hour band, so a summons at 15:00 local time plays snack.
        return CompanionClock::motion(now);
    case Kind::focusStarted:
    case Kind::focusResumed:
        return QStringLiteral("idle-standard");
    case Kind::focusPaused:
        return QStringLiteral("idle-sleepy");
    case Kind::focusCancelled:
        return QStringLiteral("default");
    case Kind::focusFinished:
        return QStringLiteral("snack");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<std::chrono::seconds> CompanionEvent::duration() const
{
    using std::chrono::seconds;
    switch (m_kind) {
    case Kind::reminderDue:
        return seconds(15);
    case Kind::greeting:
        return seconds(8);
    case Kind::focusCancelled:
        return seconds(0);
    case Kind::focusFinished:
        return seconds(12);
    case Kind::summoned:
        return seconds(10);
    case Kind::focusMilestone:
    case Kind::focusStarted:
    case Kind::focusPaused:
    case Kind::focusResumed:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace zaz
