#pragma once

#include "base/time_source.h"
#include "reminders/reminder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zaz {

class RemindersStore;
class SettingsStore;

// Announces reminders as they fall due. Once a minute it asks the store for the open
// reminders due within the last six hours and hands the earliest one not announced
// before to `onDue`: one per pass, so several due at once come out a minute apart. What
// was announced is remembered in the settings as "identifier@epochSeconds", so a reminder
// comes up once per due time, across launches. A reminder due on a day without a time of
// day comes up at 09:00 local time that day, the usual hour for all-day reminders (at
// midnight it would be missed by anyone who does not use the computer at night). Without
// access it stays silent; it never asks for access itself, but tells `onNoAccess` on each
// pass, and checks at once when access is granted.
class ReminderWatcher : public QObject {
    Q_OBJECT

public:
    // The settings key of the announced list, oldest first.
    static const QString announcedKey;
    // How many announced keys are kept; older ones are dropped first.
    static constexpr int announcedLimit = 200;
    // How far back a due time may lie for its reminder to be announced.
    static constexpr qint64 windowSeconds = 6 * 60 * 60;
    static constexpr std::chrono::seconds interval{60};
    // The local hour a reminder due on a day without a time of day comes up at.
    static constexpr int allDayHour = 9;

    // All three must outlive the watcher.
    ReminderWatcher(RemindersStore &store, TimeSource &time, SettingsStore &settings, QObject *parent = nullptr);
    ~ReminderWatcher() override;

    // The key of a reminder at its due time; an undated one counts as due at the epoch.
    static QString announcedKeyOf(const Reminder &reminder);
    // When `reminder` comes up: its due time, or for a day 09:00 local time that day;
    // invalid when it has no due date.
    static QDateTime announcedAt(const Reminder &reminder);

    // Called with each reminder to announce.
    std::function<void(const Reminder &)> onDue;
    // Called on each pass the store gives no access: a store that needs no question (a
    // server that was down, say) can be connected again at that rhythm.
    std::function<void()> onNoAccess;

    // (Re)starts the minute cycle and checks at once: also when the store in place changed.
    void start();

private:
    void check();
    void announceFirstNew(QList<Reminder> reminders, const QDateTime &now);
    QStringList announced() const;

    RemindersStore &m_store;
    TimeSource &m_time;
    SettingsStore &m_settings;
    std::unique_ptr<Timer> m_timer;
};

} // namespace zaz
