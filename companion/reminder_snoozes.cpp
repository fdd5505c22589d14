/*
 * Keeps snoozed reminders as identifier and due time in the settings, and runs a one-shot timer
 * for the earliest of them. snooze writes an entry and re-arms. When the timer fires, check waits
 * for store access and then fetches the incomplete reminders. It then drops every entry that is
 * due and hands the fetched ones among them to onDue. Each step reads the settings again rather
 * than holding entries in memory.
 */
#include "companion/reminder_snoozes.h"

#include "platform/settings_store.h"
#include "reminders/reminders_store.h"

#include <QSet>

#include <algorithm>

namespace zaz {

const QString ReminderSnoozes::storedKey = QStringLiteral("companionSnoozedReminders");

ReminderSnoozes::ReminderSnoozes(RemindersStore &store, TimeSource &time, SettingsStore &settings, QObject *parent)
    : QObject(parent), m_store(store), m_time(time), m_settings(settings), m_timer(time.oneShotTimer())
{
    // Access just granted: those that waited for the store need not wait out the minute.
    connect(&m_store, &RemindersStore::accessChanged, this, [this] {
        // Only while entries are waiting. arm() without a delay recomputes from the earliest
        // entry, so a one-minute retry is replaced by its real time, or 0 ms if already past.
        if (m_timer->isActive())
            arm();
    });
}

ReminderSnoozes::~ReminderSnoozes() = default;

void ReminderSnoozes::start()
{
    arm();
}

void ReminderSnoozes::snooze(const Reminder &reminder)
{
    QList<Entry> entries = stored();
    // A reminder snoozed again replaces its earlier entry rather than adding a second one.
    entries.removeIf([&](const Entry &entry) { return entry.identifier == reminder.identifier; });
    // With length at 10 minutes, the entry comes due 600 s from now.
    entries.append({reminder.identifier, m_time.now().addSecs(std::chrono::seconds(length).count())});
    // Newest entries sit at the end, so trimming from the front drops the oldest: 51 entries lose
    // the first one.
    if (entries.size() > limit)
        entries.remove(0, entries.size() - limit);
    store(entries);
    arm();
}

QList<ReminderSnoozes::Entry> ReminderSnoozes::stored() const
{
    // The settings file is the user's to edit: what does not read as an entry is dropped.
    const QVariant value = m_settings.value(storedKey);
    // A single stored string converts to a one-item list, so a lone entry still reads.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QStringList &&
        value.typeId() != QMetaType::QVariantList)
        return {};
    QList<Entry> entries;
    for (const QString &text : value.toStringList()) {
        // The split is at the last '@', so an identifier containing '@' stays whole. at > 0
        // rejects an empty identifier, and text that isn't a number leaves isNumber false, so the
        // entry is dropped.
        const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
        bool isNumber = false;
        const qint64 seconds = at > 0 ? text.mid(at + 1).toLongLong(&isNumber) : 0;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
        if (isNumber && when.isValid())
            entries.append({text.left(at), when});
    }
    // Even a hand-edited list longer than limit yields only its last limit entries.
    return entries.mid(std::max<qsizetype>(0, entries.size() - limit));
}

void ReminderSnoozes::store(const QList<Entry> &entries)
{
    QStringList texts;
    for (const Entry &entry : entries)
        texts << entry.identifier + QLatin1Char('@') + QString::number(entry.at.toSecsSinceEpoch());
    m_settings.setValue(storedKey, texts);
}

void ReminderSnoozes::arm(std::optional<std::chrono::milliseconds> delay)
{
    const QList<Entry> entries = stored();
    if (entries.isEmpty()) {
        m_timer->cancel();
        return;
    }
    if (!delay) {
        const auto earliest = std::min_element(
            entries.cbegin(), entries.cend(), [](const Entry &a, const Entry &b) { return a.at < b.at; });
        // An entry already past, for example one that came due while the program was not running,
        // gives 0 ms and is checked at once.
        delay = std::chrono::milliseconds(std::max<qint64>(0, m_time.now().msecsTo(earliest->at)));
    }
    m_timer->start(*delay, [this] { check(); });
}

void ReminderSnoozes::check()
{
    // A timer firing while a fetch is outstanding is ignored; the fetch's answer re-arms.
    if (m_fetching)
        return;
    if (m_store.access() != RemindersAccess::Granted) {
        arm(retryInterval);
        return;
    }
    m_fetching = true;
    // Answered later on this thread, and never once this is gone.
    m_store.fetchIncomplete(std::nullopt, this, [this](ReminderFetch fetch) {
        m_fetching = false;
        if (!fetch.failure.isEmpty()) {
            arm(retryInterval);
            return;
        }
        // Read again: a snooze may have been added while the store was asked.
        const QDateTime now = m_time.now();
        QList<Entry> entries = stored();
        QSet<QString> due;
        for (const Entry &entry : std::as_const(entries)) {
            if (entry.at <= now)
                due.insert(entry.identifier);
        }
        // Due entries go even when their reminder is missing from the fetch, so completed or
        // deleted ones are not retried.
        entries.removeIf([&due](const Entry &entry) { return due.contains(entry.identifier); });
        store(entries);
        // The timer is set for the entries left before any handler runs.
        arm();
        // Completed or deleted meanwhile: not in the list, and gone for good.
        for (const Reminder &reminder : std::as_const(fetch.reminders)) {
            if (due.contains(reminder.identifier) && onDue)
                onDue(reminder);
        }
    });
}

} // namespace zaz
