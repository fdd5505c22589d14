#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zaz {

// One thing the companion reacts to. The event alone decides the speech text, the
// animation, how long the companion window stays and how long a text stays on screen.
// A plain value: copy it freely; compare kinds where needed.
class CompanionEvent {
public:
    enum class Kind {
        focusMilestone, // payload: percentage of the countdown still left (50, 10)
        reminderDue,    // payload: the reminder's title
        greeting,
        focusStarted,
        focusPaused,
        focusResumed,
        focusCancelled,
        focusFinished,
        summoned,
    };

    static CompanionEvent focusMilestone(int percentLeft);
    static CompanionEvent reminderDue(const QString &title);
    static CompanionEvent greeting() { return CompanionEvent(Kind::greeting); }
    static CompanionEvent focusStarted() { return CompanionEvent(Kind::focusStarted); }
    static CompanionEvent focusPaused() { return CompanionEvent(Kind::focusPaused); }
    static CompanionEvent focusResumed() { return CompanionEvent(Kind::focusResumed); }
    static CompanionEvent focusCancelled() { return CompanionEvent(Kind::focusCancelled); }
    static CompanionEvent focusFinished() { return CompanionEvent(Kind::focusFinished); }
    static CompanionEvent summoned() { return CompanionEvent(Kind::summoned); }

    Kind kind() const { return m_kind; }
    // Payloads; 0 and an empty text for the kinds that carry none.
    int percentLeft() const { return m_percentLeft; }
    const QString &title() const { return m_title; }

    // What the companion says; empty only for focusCancelled. Greeting and summoned
    // follow the clock at the moment given (by default, now).
    QString message(const QDateTime &now = QDateTime::currentDateTime()) const;
    // How many characters at the end of the message must stay where it is too long to show
    // whole: the end of the sentence around a reminder's title, which is shortened instead.
    qsizetype keptEnd() const;
    // The animation to play, a name in the animation file.
    QString motion(const QDateTime &now = QDateTime::currentDateTime()) const;
    // After this long the companion window hides; absent: the window stays and only the
    // speech text goes away. Zero (focusCancelled) hides it at once.
    std::optional<std::chrono::seconds> duration() const;
    // How long a speech text stays while the window does not go away.
    std::chrono::seconds bubbleSeconds() const { return std::chrono::seconds(6); }

private:
    explicit CompanionEvent(Kind kind) : m_kind(kind) { }

    // Milestones below this percentage are the almost-done one.
    static constexpr int almostDoneBelow = 11;

    Kind m_kind;
    int m_percentLeft = 0;
    QString m_title;
};

} // namespace zaz
