/*
 * Serves reminders from a CalDAV server through a session that is created only when the account's
 * address normalises to a valid URL; without one, every request fails or answers nothing. The
 * access state turns Granted when requestWorked is called and Refused when requestFailed reports
 * an Unauthorized failure. Fetching, committing and watching reach the session only while access
 * is Granted. Every fetch result, whether asked for or produced by the watch timer, passes through
 * fetched(), which decides when listeners hear of a change.
 */
#include "reminders/caldav/caldav_reminders_store.h"

#include "platform/store_reply.h"
#include "reminders/caldav/caldav_session.h"
#include "reminders/caldav/url_policy.h"

namespace zaz {

namespace {

const QString noAccess = u"no access to the reminders"_qs;

} // namespace

CalDavRemindersStore::CalDavRemindersStore(CalDavAccount account, QString password, TimeSource &time, QObject *parent)
    : RemindersStore(parent), m_account(std::move(account)), m_time(time)
{
    const QUrl address = m_account.url();
    if (address.isValid()) {
        // A stored collection that the URL policy refuses is dropped, so the session starts with
        // no collection rather than with that address.
        const QUrl collection = caldav::isAllowedServerUrl(m_account.collection) ? m_account.collection : QUrl();
        m_session =
            std::make_unique<caldav::CalDavSession>(*this, address, collection, m_account.userName, password, m_time);
    }
}

CalDavRemindersStore::~CalDavRemindersStore() = default;

void CalDavRemindersStore::setRequestTimeout(std::chrono::milliseconds timeout)
{
    if (m_session)
        m_session->client().setTimeout(timeout);
}

void CalDavRemindersStore::setWatchInterval(std::chrono::milliseconds interval)
{
    // Takes effect only when the watch next starts, because a running timer is kept as it is.
    m_watchInterval = interval;
}

quint64 CalDavRemindersStore::requestsSent() const
{
    return m_session ? m_session->client().requestsSent() : 0;
}

QString CalDavRemindersStore::displayName() const
{
    // Shows the host when the address is usable, and the text as typed otherwise.
    return u"『%1』のリマインダー"_qs.arg(m_account.host().isEmpty() ? m_account.address : m_account.host());
}

QString CalDavRemindersStore::unavailableReason() const
{
    if (!m_session)
        return u"サーバーのアドレスが使えません（https:// のアドレスか、この端末のサーバーを指定してください）"_qs;
    // Other failures do not block access, so they leave the reason empty.
    if (m_access == RemindersAccess::Refused && m_lastFailure)
        return m_lastFailure->reason;
    return {};
}

void CalDavRemindersStore::requestAccess(QObject *receiver, AccessDone done)
{
    StoreReply<bool> reply(this, receiver, std::move(done));
    if (!m_session) {
        std::move(reply).send(false);
        return;
    }
    m_session->checkAccess([reply](bool granted) mutable { std::move(reply).send(granted); });
}

void CalDavRemindersStore::fetchDefaultList(QObject *receiver, ListDone done)
{
    StoreReply<std::optional<ReminderList>> reply(this, receiver, std::move(done));
    if (m_access != RemindersAccess::Granted) {
        std::move(reply).send(std::nullopt);
        return;
    }
    m_session->defaultList([reply](std::optional<ReminderList> list) mutable { std::move(reply).send(list); });
}

void CalDavRemindersStore::fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done)
{
    StoreReply<ReminderFetch> reply(this, receiver, std::move(done));
    if (m_access != RemindersAccess::Granted) {
        ReminderFetch none;
        none.failure = noAccess;
        std::move(reply).send(std::move(none));
        return;
    }
    // fetched() runs before the reply is sent, so listeners hear of a change before the caller
    // gets its result.
    m_session->fetch(window, [this, reply](ReminderFetch fetch, bool changed) mutable {
        fetched(fetch, changed);
        std::move(reply).send(std::move(fetch));
    });
}

void CalDavRemindersStore::fetched(const ReminderFetch &fetch, bool changed)
{
    // Whoever fetched, every listener hears of a change; and of the list turning current
    // again after an outage, or no longer current, so that its reason comes or goes.
    const bool current = fetch.failure.isEmpty();
    // Example: the previous fetch failed (m_listCurrent is false) and this one succeeds with
    // nothing changed; current differs from m_listCurrent, so changed is still emitted, once.
    if (changed || current != m_listCurrent)
        emit this->changed();
    m_listCurrent = current;
}

void CalDavRemindersStore::saveWithoutCommit(const Reminder &reminder)
{
    m_held.append(reminder);
}

void CalDavRemindersStore::commit(QObject *receiver, WriteDone done)
{
    StoreReply<WriteResult> reply(this, receiver, std::move(done));
    // Held reminders are taken out before the access check, so a commit without access drops them
    // instead of keeping them for a later commit.
    QList<Reminder> held = std::exchange(m_held, {});
    if (m_access != RemindersAccess::Granted) {
        std::move(reply).send(WriteResult{noAccess, {}});
        return;
    }
    m_session->write(
        std::move(held), m_time.now().toUTC(), [reply](WriteResult result) mutable { std::move(reply).send(result); });
}

void CalDavRemindersStore::watchForChanges(bool on)
{
    // Turning the watch off, or lacking access, destroys the timer.
    if (!on || m_access != RemindersAccess::Granted) {
        m_watch.reset();
        return;
    }
    if (m_watch)
        return;
    m_watch = m_time.repeatingTimer();
    m_watch->start(m_watchInterval, [this] {
        // One look at a time: a slow server does not pile requests up.
        if (m_watchPending)
            return;
        m_watchPending = true;
        m_session->fetch(std::nullopt, [this](const ReminderFetch &fetch, bool changed) {
            m_watchPending = false;
            fetched(fetch, changed);
        });
    });
}

void CalDavRemindersStore::requestWorked()
{
    // Any success clears the last failure, even when the access state does not change.
    m_lastFailure.reset();
    if (m_access == RemindersAccess::Granted)
        return;
    m_access = RemindersAccess::Granted;
    emit accessChanged();
}

void CalDavRemindersStore::requestFailed(const CalDavFailure &failure)
{
    m_lastFailure = failure;
    // Only Unauthorized refuses access; other kinds are only recorded. A store that is already
    // Refused emits nothing again.
    if (failure.kind != CalDavFailureKind::Unauthorized || m_access == RemindersAccess::Refused)
        return;
    m_access = RemindersAccess::Refused;
    // The watch stops on refusal and starts again only through a later watchForChanges(true) once
    // access is Granted.
    m_watch.reset();
    emit accessChanged();
}

} // namespace zaz
