#pragma once

#include "base/time_source.h"
#include "reminders/reminder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

class DesktopNotifications;
class EventSound;
class RemindersStore;
class SettingsStore;

// What an announced reminder does besides the companion's bubble, so that someone away
// from the screen for a while still learns of it: a desktop notification (unless the
// settings turn it off) whose buttons complete the reminder or put it off, a sound (under
// the same setting as the countdown's end), and a request for attention that lasts until
// the reminder has been seen: its notification acted on or dismissed, the to-do list
// shown, or the reminder completed, here or by another program. The notification goes
// away once the reminder is completed anywhere; while notifications or requests are
// pending, the store is read again once a minute, and whenever it tells of a change.
class ReminderAlerts : public QObject {
    Q_OBJECT

public:
    struct Environment {
        RemindersStore &store;
        SettingsStore &settings;
        TimeSource &time;
        // None where the desktop shows no notifications.
        DesktopNotifications *notifications;
        // None where the desktop has no sound theme; the bell then.
        EventSound *sound;
        std::function<void()> beep;
    };

    // The notification's action keys.
    static const QString completeAction;
    static const QString snoozeAction;
    static constexpr std::chrono::seconds recheckInterval{60};
    // Titles longer than this are cut in the notification and the tooltip.
    static constexpr qsizetype longestTitle = 200;

    // Everything in it must outlive the alerts.
    explicit ReminderAlerts(Environment environment, QObject *parent = nullptr);
    ~ReminderAlerts() override;

    // The titles of the reminders not seen yet, oldest first, each time they change.
    std::function<void(const QStringList &titles)> onUnseenChanged;
    // A click on a notification: the to-do list is to be shown.
    std::function<void()> onOpenTodo;
    // The user put `reminder` off: it is to be announced again later.
    std::function<void(const Reminder &reminder)> onSnooze;
    // A reminder was completed from its notification: lists of reminders are out of date.
    std::function<void()> onCompleted;

    // A title as one line of plain text at most longestTitle characters long.
    static QString shownTitle(const QString &title);

    void announce(const Reminder &reminder);
    // The to-do list is on show: every reminder announced has been seen.
    void todoSeen();
    // The reminder `identifier` was completed (or deleted): nothing of it remains.
    void completed(const QString &identifier);

private:
    struct Announced {
        Reminder reminder;
        bool unseen = true;
        bool notified = false;
    };

    void acted(const QString &identifier, const QString &key);
    void complete(const Reminder &reminder);
    void playSound();
    // Drops what is no longer pending, tells of the unseen titles and keeps the store
    // followed while anything is.
    void settle();
    void recheck();
    Announced *find(const QString &identifier);

    Environment m_environment;
    // In the order announced.
    QList<Announced> m_announced;
    QStringList m_toldUnseen;
    std::unique_ptr<Timer> m_recheck;
    bool m_rechecking = false;
};

} // namespace zaz
