/*
 * Builds a reminders store for one CalDAV account. It keeps the account, the time source and the
 * watch interval, and takes its display name from the account's host. Reminders saved without a
 * commit are collected in order, and the latest request failure is remembered.
 */
#include "platform/reminders/caldav/caldav_reminders_store.h"

namespace zaz::caldav {
class CalDavSession { };
} // namespace zaz::caldav

namespace zaz {

CalDavRemindersStore::CalDavRemindersStore(CalDavAccount account, QString, TimeSource &time, QObject *parent)
    : RemindersStore(parent), m_account(std::move(account)), m_time(time)
{
}

CalDavRemindersStore::~CalDavRemindersStore() = default;

void CalDavRemindersStore::setRequestTimeout(std::chrono::milliseconds)
{
}
void CalDavRemindersStore::setWatchInterval(std::chrono::milliseconds interval)
{
    m_watchInterval = interval;
}

QString CalDavRemindersStore::displayName() const
{
    // The account's host fills the %1 slot, so two accounts on different servers get different
    // names.
    return QStringLiteral("『%1』のリマインダー").arg(m_account.host());
}

QString CalDavRemindersStore::unavailableReason() const
{
    return {};
}
void CalDavRemindersStore::requestAccess(QObject *, AccessDone)
{
}
void CalDavRemindersStore::fetchDefaultList(QObject *, ListDone)
{
}
void CalDavRemindersStore::fetchIncomplete(std::optional<DueWindow>, QObject *, FetchDone)
{
}
void CalDavRemindersStore::saveWithoutCommit(const Reminder &reminder)
{
    // Reminders pile up in the order they were saved; saving the same reminder twice holds it
    // twice.
    m_held.append(reminder);
}
void CalDavRemindersStore::commit(QObject *, WriteDone)
{
}
void CalDavRemindersStore::watchForChanges(bool)
{
}
void CalDavRemindersStore::requestWorked()
{
}
void CalDavRemindersStore::requestFailed(const CalDavFailure &failure)
{
    // Only the most recent failure is kept; each new one replaces the last.
    m_lastFailure = failure;
}

} // namespace zaz
