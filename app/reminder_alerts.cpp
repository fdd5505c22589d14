/*
 * Tracks reminders that have come due and keeps the user told about them. Each announcement may
 * show a desktop notification, plays a sound or beeps, and marks the reminder unseen. Notification
 * actions and closes, the to-do tab being seen, and completions all clear flags. settle() then
 * drops entries that are neither unseen nor notified, reports the unseen titles when they change,
 * and keeps a repeating recheck only while entries remain. The recheck treats any announced
 * reminder missing from the store's incomplete list as completed.
 */
#include "app/reminder_alerts.h"

#include "dashboard/focus/focus_settings.h"
#include "platform/desktop_notifications.h"
#include "platform/event_sound.h"
#include "platform/settings_store.h"
#include "reminders/reminders_store.h"
#include "settings/settings_model.h"

#include <QSet>

namespace zaz {

const QString ReminderAlerts::completeAction = QStringLiteral("complete");
const QString ReminderAlerts::snoozeAction = QStringLiteral("snooze");

ReminderAlerts::ReminderAlerts(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_recheck(m_environment.time.repeatingTimer())
{
    if (DesktopNotifications *notifications = m_environment.notifications) {
        // Both callbacks capture this; the destructor clears them.
        notifications->onAction = [this](const QString &tag, const QString &key) { acted(tag, key); };
        // Any close clears the notified mark, but only a close by the user also counts as seen. A
        // notification that the server expires leaves its reminder unseen.
        notifications->onClosed = [this](const QString &tag, bool byUser) {
            if (Announced *announced = find(tag)) {
                announced->notified = false;
                if (byUser)
                    announced->unseen = false;
                settle();
            }
        };
    }
    // A store change triggers a recheck only while something is announced, so unrelated edits cost
    // no fetch.
    connect(&m_environment.store, &RemindersStore::changed, this, [this] {
        if (!m_announced.isEmpty())
            recheck();
    });
}

ReminderAlerts::~ReminderAlerts()
{
    if (DesktopNotifications *notifications = m_environment.notifications) {
        notifications->onAction = nullptr;
        notifications->onClosed = nullptr;
    }
}

QString ReminderAlerts::shownTitle(const QString &title)
{
    // Line breaks and control characters from another program's file would break the
    // line or show as boxes.
    QString line = title;
    for (QChar &character : line) {
        if (character.category() == QChar::Other_Control || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator)
            character = QLatin1Char(' ');
    }
    line = line.simplified();
    // Length is counted in UTF-16 units. A longer line keeps longestTitle - 1 units plus the
    // ellipsis, so the result is at most longestTitle long.
    if (line.size() <= longestTitle)
        return line;
    qsizetype cut = longestTitle - 1;
    // If the last kept unit is a high surrogate, it is dropped too, so a surrogate pair is never
    // split; the result is then one unit shorter.
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.left(cut) + QChar(u'…');
}

void ReminderAlerts::announce(const Reminder &reminder)
{
    Announced *announced = find(reminder.identifier);
    if (!announced) {
        m_announced.append({reminder});
        announced = &m_announced.last();
    } else {
        // Announced again (put off, or due anew): the latest of it, and last in order.
        Announced again = *announced;
        // Removed and appended rather than edited in place, so the latest announcement comes last
        // in the unseen titles. Its notified flag carries over from the copy.
        m_announced.removeIf([&](const Announced &other) { return other.reminder.identifier == reminder.identifier; });
        again.reminder = reminder;
        again.unseen = true;
        m_announced.append(again);
        announced = &m_announced.last();
    }
    if (m_environment.notifications && m_environment.settings.readBool(reminderNotificationsKey, true)) {
        m_environment.notifications->show(reminder.identifier,
            {QStringLiteral("リマインダー"), shownTitle(reminder.title),
                {{completeAction, QStringLiteral("完了")}, {snoozeAction, QStringLiteral("10分後にもう一度")},
                    {DesktopNotifications::defaultAction, QStringLiteral("ToDoを開く")}},
                true});
        // Set only when a notification was actually asked for, so settle keeps the entry while
        // that notification may still be on screen.
        announced->notified = true;
    }
    playSound();
    settle();
}

void ReminderAlerts::playSound()
{
    // Read at each announcement, so a change in the settings applies to the next one.
    if (!m_environment.settings.readBool(focusEndSoundKey, true))
        return;
    // Reaching here means the focus-end sound setting is on (default true), so that setting
    // silences reminders too.
    EventSound *sound = m_environment.sound;
    // Tries the themed sound, then the bell, then the beep callback; a false from play() moves on
    // to the next.
    if (sound && (sound->play(QStringLiteral("message-new-instant")) || sound->play(QStringLiteral("bell"))))
        return;
    if (m_environment.beep)
        m_environment.beep();
}

void ReminderAlerts::acted(const QString &identifier, const QString &key)
{
    Announced *announced = find(identifier);
    if (!announced)
        return;
    const Reminder reminder = announced->reminder;
    // Whatever was pressed, the user has seen it; servers that keep a notification after
    // an action are told to take it away.
    announced->unseen = false;
    announced->notified = false;
    m_environment.notifications->close(identifier);
    if (key == completeAction) {
        complete(reminder);
    } else if (key == snoozeAction) {
        if (onSnooze)
            onSnooze(reminder);
    } else if (key == DesktopNotifications::defaultAction) {
        if (onOpenTodo)
            onOpenTodo();
    }
    settle();
}

void ReminderAlerts::complete(const Reminder &reminder)
{
    // As the to-do tab does: only the completion is written, the rest of the item stays
    // as the store has it.
    Reminder done = reminder;
    done.markCompleted(m_environment.time.now());
    // On failure the reminder is announced again, so it is unseen and notified anew. On success it
    // leaves the list through completed().
    m_environment.store.save(done, this, [this, reminder](const WriteResult &result) {
        if (result.failure) {
            // Still open: it asks to be seen again, and can be completed from the tab.
            announce(reminder);
            return;
        }
        completed(reminder.identifier);
        if (onCompleted)
            onCompleted();
    });
}

void ReminderAlerts::todoSeen()
{
    for (Announced &announced : m_announced)
        announced.unseen = false;
    settle();
}

void ReminderAlerts::completed(const QString &identifier)
{
    Announced *announced = find(identifier);
    if (!announced)
        return;
    if (announced->notified && m_environment.notifications)
        m_environment.notifications->close(identifier);
    m_announced.removeIf([&](const Announced &other) { return other.reminder.identifier == identifier; });
    settle();
}

void ReminderAlerts::settle()
{
    // Worked case: a reminder closed by the user has unseen and notified both false and is dropped
    // here. One the server only expired stays, because unseen is still true.
    m_announced.removeIf([](const Announced &announced) { return !announced.unseen && !announced.notified; });
    QStringList unseen;
    for (const Announced &announced : std::as_const(m_announced)) {
        if (announced.unseen)
            unseen << shownTitle(announced.reminder.title);
    }
    // Compared with the last list reported, so onUnseenChanged fires only on a real change,
    // including the change to empty.
    if (unseen != m_toldUnseen) {
        m_toldUnseen = unseen;
        if (onUnseenChanged)
            onUnseenChanged(unseen);
    }
    // start is skipped while the timer is active, so each settle does not push the next recheck
    // further away.
    if (m_announced.isEmpty())
        m_recheck->cancel();
    else if (!m_recheck->isActive())
        m_recheck->start(recheckInterval, [this] { recheck(); });
}

void ReminderAlerts::recheck()
{
    // m_rechecking keeps a second fetch from starting while one is pending. Without granted
    // access, nothing is fetched.
    if (m_rechecking || m_environment.store.access() != RemindersAccess::Granted)
        return;
    m_rechecking = true;
    m_environment.store.fetchIncomplete(std::nullopt, this, [this](ReminderFetch fetch) {
        // Cleared before the failure check, so a failed fetch still lets the next tick try again.
        m_rechecking = false;
        // A list that could not be read says nothing about what was completed.
        if (!fetch.failure.isEmpty())
            return;
        QSet<QString> open;
        for (const Reminder &reminder : std::as_const(fetch.reminders))
            open.insert(reminder.identifier);
        // Identifiers are gathered first, because completed() removes entries from m_announced
        // while the loop walks it.
        QStringList gone;
        for (const Announced &announced : std::as_const(m_announced)) {
            if (!open.contains(announced.reminder.identifier))
                gone << announced.reminder.identifier;
        }
        for (const QString &identifier : std::as_const(gone))
            completed(identifier);
    });
}

ReminderAlerts::Announced *ReminderAlerts::find(const QString &identifier)
{
    for (Announced &announced : m_announced) {
        if (announced.reminder.identifier == identifier)
            return &announced;
    }
    return nullptr;
}

} // namespace zaz
