#pragma once

#include "platform/settings_store.h"
#include "platform/store_reply.h"
#include "reminders/reminders_store.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace zaz {

namespace vdir {
class VdirCatalog;
}

// Reminders as iCalendar to-do items in a vdir: a folder with one subfolder per list and
// one ".ics" file per item, as todoman, khal and vdirsyncer read and write them. Local
// files need no permission, yet the user is asked once whether the program may keep their
// reminders there; the answer is remembered with the folder it was given for.
class VdirRemindersStore : public RemindersStore {
    Q_OBJECT

public:
    // Asks the user whether the program may keep reminders in `folder`, and calls `answer`
    // once, later or at once, on the store's thread. Without one, access is never granted.
    using AskUser = std::function<void(const QString &folder, std::function<void(bool yes)> answer)>;
    using Clock = std::function<QDateTime()>;

    // Setting keys: the answer ("granted" or "refused"), the folder it was given for, and
    // the list new reminders go into.
    static const QString accessKey;
    static const QString accessFolderKey;
    static const QString defaultListKey;

    // `settings` must outlive the store.
    VdirRemindersStore(
        QString folder, QString displayName, SettingsStore &settings, AskUser askUser, QObject *parent = nullptr);
    // Finishes the writes already requested first; reading stops at once.
    ~VdirRemindersStore() override;

    // The store folder.
    QString folder() const { return m_folder; }
    // Makes this the program's own folder, which nobody needs to be asked about.
    void grantWithoutAsking() { m_asksForAccess = false; }
    // Replaces the clock that dates completions' changes (the system clock by default).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Makes the store unavailable for `reason`: it never asks for access nor reads or
    // writes anything.
    void setUnavailable(QString reason) { m_unavailable = std::move(reason); }

    QString displayName() const override { return m_displayName; }
    QString unavailableReason() const override { return m_unavailable; }
    RemindersAccess access() const override;
    bool asksForAccess() const override { return m_asksForAccess; }
    void requestAccess(QObject *receiver, AccessDone done) override;
    void fetchDefaultList(QObject *receiver, ListDone done) override;
    void fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done) override;
    void saveWithoutCommit(const Reminder &reminder) override;
    void commit(QObject *receiver, WriteDone done) override;
    void restore(const ItemRevision &revision, QObject *receiver, WriteDone done) override;
    void watchForChanges(bool on) override;

    // More list folders than this are not watched: each costs a system handle.
    static constexpr int mostWatchedFolders = 256;

private:
    void answered(int question, bool yes);
    // Runs `work` on the worker thread after everything requested before.
    void onWorker(std::function<void(vdir::VdirCatalog &catalog)> work);
    // Points the watch at the store folder and its list folders as they are now.
    void watchFolders();

    QString m_folder;
    QString m_displayName;
    QString m_unavailable;
    SettingsStore &m_settings;
    AskUser m_askUser;
    bool m_asksForAccess = true;
    Clock m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    QList<Reminder> m_held;
    // The requests waiting for the user's answer; non-empty while the question is open.
    QList<StoreReply<bool>> m_waitingForAnswer;
    // How many questions were asked, so that a late answer to an earlier one is ignored.
    int m_questions = 0;
    std::shared_ptr<vdir::VdirCatalog> m_catalog;
    // Present while watching for changes.
    std::unique_ptr<QFileSystemWatcher> m_folderWatch;
    // One thread, so that requests run in the order they were made.
    QThreadPool m_worker;
};

} // namespace zaz
