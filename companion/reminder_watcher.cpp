#include "companion/reminder_watcher.h"

#include "platform/settings_store.h"
#include "reminders/reminders_store.h"

#include <QSet>

#include <algorithm>

namespace zaz {

const QString ReminderWatcher::announcedKey = QStringLiteral("companionAnnouncedReminders");

ReminderWatcher::ReminderWatcher(RemindersStore &store, TimeSource &time, SettingsStore &settings, QObject *parent)
    : QObject(parent), m_store(store), m_time(time), m_settings(settings)
{
    // Access just granted: the first announcement need not wait for the next minute.
    connect(&m_store, &RemindersStore::accessChanged, this, [this] {
        if (m_timer)
            check();
    });
}

ReminderWatcher::~ReminderWatcher() = default;

QString ReminderWatcher::announcedKeyOf(const Reminder &reminder)
{
    const qint64 seconds = reminder.due && reminder.due->isValid() ? reminder.due->toSecsSinceEpoch() : 0;
    return reminder.identifier + QLatin1Char('@') + QString::number(seconds);
}

void ReminderWatcher::start()
{
    if (m_timer)
        m_timer->cancel();
    m_timer = m_time.repeatingTimer();
    m_timer->start(interval, [this] { check(); });
    check();
}

void ReminderWatcher::check()
{
    if (m_store.access() != RemindersAccess::Granted) {
        if (onNoAccess)
            onNoAccess();
        return;
    }
    const QDateTime now = m_time.now();
    // A day's midnight lies up to nine hours (ten across a clock change) before the time
    // it is announced at, so the window reaches back that much further for days.
    constexpr qint64 dayLead = (allDayHour + 1) * 60 * 60;
    // The answer arrives later on this thread, and never once the watcher is gone.
    m_store.fetchIncomplete(DueWindow{now.addSecs(-windowSeconds - dayLead), now}, this,
        [this, now](ReminderFetch fetch) { announceFirstNew(std::move(fetch.reminders), now); });
}

QDateTime ReminderWatcher::announcedAt(const Reminder &reminder)
{
    if (!reminder.due || !reminder.due->isValid())
        return {};
    if (!reminder.dueIsDate)
        return *reminder.due;
    return QDateTime(reminder.due->toLocalTime().date(), QTime(allDayHour, 0), Qt::LocalTime);
}

void ReminderWatcher::announceFirstNew(QList<Reminder> reminders, const QDateTime &now)
{
    // Earliest first; one without a usable due date counts as due now.
    const auto dueOf = [&now](const Reminder &reminder) {
        const QDateTime at = announcedAt(reminder);
        return at.isValid() ? at : now;
    };
    const QDateTime windowStart = now.addSecs(-windowSeconds);
    reminders.removeIf([&](const Reminder &reminder) {
        const QDateTime at = dueOf(reminder);
        return at < windowStart || at > now;
    });
    std::stable_sort(reminders.begin(), reminders.end(),
        [&dueOf](const Reminder &a, const Reminder &b) { return dueOf(a) < dueOf(b); });

    // Read afresh each pass: an earlier pass may have written it since this one began.
    QStringList keys = announced();
    const QSet<QString> known(keys.cbegin(), keys.cend());
    for (const Reminder &reminder : std::as_const(reminders)) {
        const QString key = announcedKeyOf(reminder);
        if (known.contains(key))
            continue;
        keys.append(key);
        if (keys.size() > announcedLimit)
            keys.remove(0, keys.size() - announcedLimit);
        m_settings.setValue(announcedKey, keys);
        if (onDue)
            onDue(reminder);
        return;
    }
}

QStringList ReminderWatcher::announced() const
{
    // A list of one entry may come back as plain text; anything else not text is ignored.
    const QVariant stored = m_settings.value(announcedKey);
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return stored.toStringList();
    default:
        return {};
    }
}

} // namespace zaz
