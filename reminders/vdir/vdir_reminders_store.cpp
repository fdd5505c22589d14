/*
 * Implements the reminders store over a vdir folder by sending every request as a task to a
 * one-thread pool that works on a shared VdirCatalog, with results sent back through StoreReply
 * objects tied to each receiver. Access is a remembered answer: access() compares the saved folder
 * and answer, requestAccess asks the user at most once at a time (or answers yes itself for the
 * program's own folder), and answered() saves the result and releases every waiting request.
 * Reminders saved without commit stay in memory until commit hands them all to one write.
 * watchForChanges keeps a file watcher on the store folder and the list folders the worker
 * reports, listing them again when the store folder changes.
 */
#include "reminders/vdir/vdir_reminders_store.h"

#include "reminders/vdir/vdir_catalog.h"

namespace zaz {

const QString VdirRemindersStore::accessKey = QStringLiteral("remindersAccess");
const QString VdirRemindersStore::accessFolderKey = QStringLiteral("remindersAccessFolder");
const QString VdirRemindersStore::defaultListKey = QStringLiteral("remindersDefaultList");

namespace {

// The two saved answers; any other saved value reads as NotDetermined.
const QString granted = QStringLiteral("granted");
const QString refused = QStringLiteral("refused");

} // namespace

// The catalog is built from m_folder, not the moved-from parameter; m_folder is declared before
// m_catalog, so it is already set.
VdirRemindersStore::VdirRemindersStore(
    QString folder, QString displayName, SettingsStore &settings, AskUser askUser, QObject *parent)
    : RemindersStore(parent),
      m_folder(std::move(folder)),
      m_displayName(std::move(displayName)),
      m_settings(settings),
      m_askUser(std::move(askUser)),
      m_catalog(std::make_shared<vdir::VdirCatalog>(m_folder))
{
    m_worker.setMaxThreadCount(1);
    // Once idle for this long the pool's thread ends; the next start() makes a new one.
    m_worker.setExpiryTimeout(vdir::readingThreadExpiryMs);
}

VdirRemindersStore::~VdirRemindersStore()
{
    // Destroying the watcher first means no change signal reaches the store while it is being torn
    // down.
    m_folderWatch.reset();
    // Nobody waits for a list any more: reading stops at once, so that a large or hostile
    // store never holds up quitting. Writes already requested still run.
    m_catalog->stopReading();
    // Blocks until every queued task has run; reads among them end early because stopReading() was
    // called just before.
    m_worker.waitForDone();
}

RemindersAccess VdirRemindersStore::access() const
{
    // An unavailable store reports NotDetermined whatever answer is saved.
    if (!m_unavailable.isEmpty())
        return RemindersAccess::NotDetermined;
    // An answer given for another folder does not carry over: pointing the store at a new folder
    // makes access undetermined again.
    if (m_settings.readString(accessFolderKey) != m_folder)
        return RemindersAccess::NotDetermined;
    const QString answer = m_settings.readString(accessKey);
    if (answer == granted)
        return RemindersAccess::Granted;
    // A no given about the program's own folder, before nobody was asked, is not kept.
    if (answer == refused && m_asksForAccess)
        return RemindersAccess::Refused;
    return RemindersAccess::NotDetermined;
}

void VdirRemindersStore::requestAccess(QObject *receiver, AccessDone done)
{
    StoreReply<bool> reply(this, receiver, std::move(done));
    if (access() == RemindersAccess::Granted) {
        // Even answers known at once go through the worker, so they arrive after earlier requests
        // and never inside this call.
        onWorker([reply](vdir::VdirCatalog &) mutable { std::move(reply).send(true); });
        return;
    }
    if (!m_unavailable.isEmpty()) {
        onWorker([reply](vdir::VdirCatalog &) mutable { std::move(reply).send(false); });
        return;
    }
    // For the program's own folder a question is counted and answered yes at once without calling
    // m_askUser; the reply is queued first so answered() finds it waiting.
    if (!m_asksForAccess) {
        m_waitingForAnswer.append(std::move(reply));
        answered(++m_questions, true);
        return;
    }
    // Without an ask function the request is refused and nothing is saved.
    if (!m_askUser) {
        onWorker([reply](vdir::VdirCatalog &) mutable { std::move(reply).send(false); });
        return;
    }
    m_waitingForAnswer.append(std::move(reply));
    // One question at a time: a second request waits for the same answer.
    if (m_waitingForAnswer.size() > 1)
        return;
    // The question number is fixed when asking; the QPointer drops an answer that arrives after
    // the store is gone.
    m_askUser(m_folder, [store = QPointer<VdirRemindersStore>(this), question = ++m_questions](bool yes) {
        if (store)
            store->answered(question, yes);
    });
}

void VdirRemindersStore::answered(int question, bool yes)
{
    // Only the first answer to the open question counts.
    if (question != m_questions || m_waitingForAnswer.isEmpty())
        return;
    // The answer is saved with the folder it was given for, which access() checks.
    m_settings.setValue(accessKey, yes ? granted : refused);
    m_settings.setValue(accessFolderKey, m_folder);
    emit accessChanged();
    // The waiting replies are taken out now, so a later request opens a new question; the folder
    // is made on the worker before any yes is sent.
    onWorker([yes, replies = std::exchange(m_waitingForAnswer, {})](vdir::VdirCatalog &catalog) mutable {
        if (yes)
            catalog.makeRoot();
        for (StoreReply<bool> &reply : replies)
            std::move(reply).send(yes);
    });
}

void VdirRemindersStore::fetchDefaultList(QObject *receiver, ListDone done)
{
    StoreReply<std::optional<ReminderList>> reply(this, receiver, std::move(done));
    if (access() != RemindersAccess::Granted) {
        onWorker([reply](vdir::VdirCatalog &) mutable { std::move(reply).send(std::nullopt); });
        return;
    }
    // Read on the caller's thread and copied into the task.
    const QString preferred = m_settings.readString(defaultListKey);
    // The list chosen is remembered, so that a list added later does not take its place.
    StoreReply<std::optional<ReminderList>> remember(this, this, [this, preferred](std::optional<ReminderList> list) {
        // When the preferred list is missing or empty, the list chosen instead becomes the
        // setting; an unchanged choice writes nothing.
        if (list && list->identifier != preferred)
            m_settings.setValue(defaultListKey, list->identifier);
    });
    onWorker([reply, remember, preferred](vdir::VdirCatalog &catalog) mutable {
        const std::optional<ReminderList> list = catalog.defaultList(preferred);
        std::move(remember).send(list);
        std::move(reply).send(list);
    });
}

void VdirRemindersStore::fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done)
{
    StoreReply<ReminderFetch> reply(this, receiver, std::move(done));
    // Access is checked when the request is made, not when the task runs; a refusal still goes
    // through the worker so replies keep request order.
    const bool allowed = access() == RemindersAccess::Granted;
    onWorker([reply, window, allowed](vdir::VdirCatalog &catalog) mutable {
        if (!allowed) {
            ReminderFetch none;
            none.failure = QStringLiteral("no access to the reminders");
            std::move(reply).send(std::move(none));
            return;
        }
        std::move(reply).send(catalog.fetch(window));
    });
}

void VdirRemindersStore::saveWithoutCommit(const Reminder &reminder)
{
    // Nothing reaches the disk until commit().
    m_held.append(reminder);
}

void VdirRemindersStore::commit(QObject *receiver, WriteDone done)
{
    StoreReply<WriteResult> reply(this, receiver, std::move(done));
    const bool allowed = access() == RemindersAccess::Granted;
    // The held list is emptied when commit is called, so reminders saved later go into the next
    // commit; the clock is read once, so every completion in this write gets the same time.
    // Without access the taken reminders are dropped with the failure.
    onWorker([reply, allowed, held = std::exchange(m_held, {}), now = m_clock()](vdir::VdirCatalog &catalog) mutable {
        if (!allowed) {
            std::move(reply).send(WriteResult{QStringLiteral("no access to the reminders"), {}, {}});
            return;
        }
        std::move(reply).send(catalog.write(held, now));
    });
}

void VdirRemindersStore::restore(const ItemRevision &revision, QObject *receiver, WriteDone done)
{
    StoreReply<WriteResult> reply(this, receiver, std::move(done));
    const bool allowed = access() == RemindersAccess::Granted;
    // The revision is copied into the task.
    onWorker([reply, allowed, revision](vdir::VdirCatalog &catalog) mutable {
        if (!allowed) {
            std::move(reply).send(WriteResult{QStringLiteral("no access to the reminders"), {}, {}});
            return;
        }
        std::move(reply).send(catalog.restore(revision));
    });
}

void VdirRemindersStore::watchForChanges(bool on)
{
    // Turning watching off, or lacking access, destroys the watcher and its connection.
    if (!on || access() != RemindersAccess::Granted) {
        m_folderWatch.reset();
        return;
    }
    // Made and connected once; later calls only refresh the watched folders.
    if (!m_folderWatch) {
        m_folderWatch = std::make_unique<QFileSystemWatcher>();
        connect(m_folderWatch.get(), &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
            // A list added or removed.
            if (path == m_folder)
                watchFolders();
            // A change in any watched folder, the store folder or a list folder, is reported.
            emit changed();
        });
    }
    watchFolders();
}

void VdirRemindersStore::watchFolders()
{
    QFileSystemWatcher *watch = m_folderWatch.get();
    // Answered to the watch itself: a watch stopped meanwhile gets nothing.
    StoreReply<QStringList> reply(this, watch, [watch](const QStringList &folders) {
        // Only the difference is applied: watched {root, a, b} and listed {root, b, c} removes a
        // and adds c, leaving root and b untouched.
        const QStringList watched = watch->directories();
        QStringList gone;
        for (const QString &folder : watched) {
            if (!folders.contains(folder))
                gone.append(folder);
        }
        QStringList added;
        for (const QString &folder : folders) {
            if (!watched.contains(folder))
                added.append(folder);
        }
        if (!gone.isEmpty())
            watch->removePaths(gone);
        if (!added.isEmpty())
            watch->addPaths(added);
    });
    onWorker(
        [reply](vdir::VdirCatalog &catalog) mutable { std::move(reply).send(catalog.folders(mostWatchedFolders)); });
}

void VdirRemindersStore::onWorker(std::function<void(vdir::VdirCatalog &catalog)> work)
{
    // The task holds its own copy of the shared pointer, so the catalog outlives every queued
    // task.
    m_worker.start([catalog = m_catalog, work = std::move(work)] { work(*catalog); });
}

} // namespace zaz
