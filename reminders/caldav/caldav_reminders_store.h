#pragma once

#include "base/time_source.h"
#include "reminders/caldav/caldav_account.h"
#include "reminders/caldav/caldav_failure.h"
#include "reminders/reminders_store.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

namespace zaz {

namespace caldav {
class CalDavSession;
}

// Reminders as to-do items of a calendar collection on a CalDAV server, one more client of
// the server beside the user's phone and other computers. The account is the user's yes:
// access is granted once the server accepts the credentials and refused when it answers
// 401 or 403. All network work runs asynchronously on the store's thread; reading the
// server's answers runs on a worker thread.
class CalDavRemindersStore : public RemindersStore {
    Q_OBJECT

public:
    // `time` must outlive the store; its timers pace the watch and bound each request. The
    // password is held in memory only and sent to the server alone.
    CalDavRemindersStore(CalDavAccount account, QString password, TimeSource &time, QObject *parent = nullptr);
    ~CalDavRemindersStore() override;

    const CalDavAccount &account() const { return m_account; }
    // How long one request may take before it counts as a time-out (15 s by default).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // How often the watch asks the server for changes (once a minute by default).
    void setWatchInterval(std::chrono::milliseconds interval);

    // How many HTTP requests went to the server so far: what a watch pass costs.
    quint64 requestsSent() const;

    // Why the last request failed, for the status line; none once one has worked again.
    std::optional<CalDavFailure> lastFailure() const { return m_lastFailure; }

    // 「『host』のリマインダー」
    QString displayName() const override;
    // Why the store cannot be used: an address that is not usable, or credentials the
    // server has refused; empty otherwise.
    QString unavailableReason() const override;
    RemindersAccess access() const override { return m_access; }
    bool asksForAccess() const override { return false; }
    // One authenticated request to the collection (found first when the account names
    // none): granted when the server accepts it.
    void requestAccess(QObject *receiver, AccessDone done) override;
    // The account's collection; without one, the first to-do collection found.
    void fetchDefaultList(QObject *receiver, ListDone done) override;
    // While the server cannot be reached, a fetch without a window delivers the last list
    // read, marked stale, with the failure; a fetch with a window delivers nothing but the
    // failure, so that nothing is announced from an old list.
    void fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done) override;
    void saveWithoutCommit(const Reminder &reminder) override;
    void commit(QObject *receiver, WriteDone done) override;
    // Asks the server for changes once every watch interval; cheap when it offers a sync
    // token, as an unchanged collection is then one small request. Any fetch that finds
    // the items changed, or the server reachable again or no longer, tells of it through
    // changed(), watched or not.
    void watchForChanges(bool on) override;

private:
    friend class caldav::CalDavSession;
    // Called by the session when a request has worked or failed: access follows the
    // server's word on the credentials.
    void requestWorked();
    void requestFailed(const CalDavFailure &failure);
    // Tells the listeners what a fetch, anyone's, found.
    void fetched(const ReminderFetch &fetch, bool changed);

    CalDavAccount m_account;
    TimeSource &m_time;
    RemindersAccess m_access = RemindersAccess::NotDetermined;
    std::optional<CalDavFailure> m_lastFailure;
    QList<Reminder> m_held;
    std::unique_ptr<Timer> m_watch;
    std::chrono::milliseconds m_watchInterval{60'000};
    bool m_watchPending = false;
    // Whether the last fetch could read the server.
    bool m_listCurrent = true;
    std::unique_ptr<caldav::CalDavSession> m_session;
};

} // namespace zaz
