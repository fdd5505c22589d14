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

class RemindersStore;
class SettingsStore;

// Reminders put off for a while: each is handed to `onDue` again once its time has come,
// read afresh from the store, unless it was completed or deleted meanwhile. What is put
// off is kept in the settings as "identifier@epochSeconds", so it comes back after a
// restart too; one whose time passed while the program was not running comes back at
// launch. While the store cannot be read the ones due wait for it, trying once a minute.
class ReminderSnoozes : public QObject {
    Q_OBJECT

public:
    static const QString storedKey;
    static constexpr std::chrono::minutes length{10};
    // How many are kept; the oldest go first.
    static constexpr int limit = 50;
    static constexpr std::chrono::minutes retryInterval{1};

    // All three must outlive it.
    ReminderSnoozes(RemindersStore &store, TimeSource &time, SettingsStore &settings, QObject *parent = nullptr);
    ~ReminderSnoozes() override;

    // Called with each reminder whose time has come.
    std::function<void(const Reminder &)> onDue;

    // Waits for what the settings hold.
    void start();
    // Hands `reminder` to onDue again `length` from now, in place of an earlier snooze of it.
    void snooze(const Reminder &reminder);

private:
    struct Entry {
        QString identifier;
        QDateTime at;
    };
    QList<Entry> stored() const;
    void store(const QList<Entry> &entries);
    // Waits for the earliest, or `delay` when given.
    void arm(std::optional<std::chrono::milliseconds> delay = std::nullopt);
    void check();

    RemindersStore &m_store;
    TimeSource &m_time;
    SettingsStore &m_settings;
    std::unique_ptr<Timer> m_timer;
    bool m_fetching = false;
};

} // namespace zaz
