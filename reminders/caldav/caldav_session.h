#pragma once

#include "reminders/caldav/caldav_failure.h"
#include "reminders/caldav/collection_cache.h"
#include "reminders/caldav/web_dav_client.h"
#include "reminders/caldav/worker_tasks.h"
#include "reminders/reminder.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zaz {
class CalDavRemindersStore;
}

namespace zaz::caldav {

// The store's conversation with the server: one operation at a time, in the order asked
// for, network on the store's thread and parsing on worker threads. Destroying it waits for
// nothing: requests are aborted, and the reading of an answer stops at the next item.
class CalDavSession : public QObject {
    Q_OBJECT

public:
    // A sync token longer than this is not kept: the next fetch lists the collection anew.
    // Servers' tokens are URLs or counters well under it.
    static constexpr qsizetype longestSyncToken = 4096;
    // Items a sync answer names without their data are asked for in multigets of this
    // many, two at a time: some servers answer a multiget item by item, each at the cost
    // of a look through the whole collection (Xandikos takes seconds for a few dozen in a
    // calendar of thousands). Past `mostItemsByMultiget` one calendar-query for the whole
    // collection costs them far less.
    static constexpr qsizetype itemsPerMultiget = 25;
    static constexpr int multigetsAtOnce = 2;
    static constexpr qsizetype mostItemsByMultiget = 100;

    CalDavSession(CalDavRemindersStore &store, const QUrl &address, const QUrl &collection, const QString &userName,
        const QString &password, TimeSource &time);
    ~CalDavSession() override;

    WebDavClient &client() { return m_client; }
    const WebDavClient &client() const { return m_client; }

    // One authenticated request; true when the server accepts it.
    void checkAccess(std::function<void(bool)> done);
    // The collection as a list; none when there is none or it cannot be reached.
    void defaultList(std::function<void(std::optional<ReminderList>)> done);
    // Brings the cache up to date; `changed` tells whether the items differ from before.
    void fetch(std::optional<DueWindow> window, std::function<void(ReminderFetch, bool changed)> done);
    void write(QList<Reminder> reminders, QDateTime now, std::function<void(WriteResult)> done);

private:
    using Step = std::function<void(std::function<void()> finished)>;
    // Queues `step`; it runs once every step before it has finished.
    void enqueue(Step step);
    void runNext();
    // Runs `work` on a worker with the cache, then `then` on this thread with its result.
    template <typename Result>
    void onWorker(std::function<Result(CollectionCache &, const StopRequest &)> work, std::function<void(Result)> then);
    // Reports `response` to the store; true when it is a success.
    bool worked(const WebDavResponse &response);
    void failed(const CalDavFailure &failure);
    // Finds the collection when the account names none, then calls `then` (false: none).
    void withCollection(std::function<void(bool found)> then);
    // Tells whether the cache changed, or why it could not be brought up to date.
    using Fetched = std::function<void(std::optional<CalDavFailure>, bool changed)>;
    // A calendar-query for every item, after the collection's sync token.
    void fullFetch(Fetched done);
    // The calendar-query alone, which moves the sync on to `token` once read.
    void listAll(const QString &token, Fetched done);
    // A sync-collection for what changed since the last token; with none yet, for everything.
    void syncFetch(Fetched done);
    // calendar-multigets for the items a sync answer named without their data; what
    // arrives is kept when some do not.
    struct Multigets;
    void fetchMissing(QStringList paths, Fetched done);
    void sendMultiget(std::shared_ptr<Multigets> run);
    // The failure, reported to the store, when `response` is not the multistatus asked for.
    std::optional<CalDavFailure> notMultistatus(const WebDavResponse &response);
    using Read = std::function<void(std::optional<CalDavFailure>, CollectionCache::Reading)>;
    // Reads a multistatus answer into the cache on a worker.
    void readAnswer(CollectionCache::Answer kind, QByteArray body, Read done);
    void keepSyncToken(const QString &token);

    struct WriteRun;
    void writeNext(std::shared_ptr<WriteRun> run);
    void completeItem(std::shared_ptr<WriteRun> run, const Reminder &reminder, QString path, bool retried);
    // `renamed`: the second try, under a new UID, after the first name was taken.
    void putNew(std::shared_ptr<WriteRun> run, const Reminder &reminder, bool renamed);
    // The item at the name a new item's PUT found taken: ours, saved by a save whose answer
    // did not arrive, or another's.
    void takenName(std::shared_ptr<WriteRun> run, const Reminder &reminder, const QUrl &url, bool renamed);
    void dropSeriesNext(std::shared_ptr<WriteRun> run);
    // `reason` tells the user why, where the answer says (WriteResult::reason).
    void finishWrite(std::shared_ptr<WriteRun> run, std::optional<QString> failure, const QString &reason = {});

    CalDavRemindersStore &m_store;
    QUrl m_address;
    QUrl m_collection;
    QString m_collectionName;
    // The server refused a sync without a token: every fetch reads the whole collection.
    bool m_syncUnsupported = false;
    // Whether the collection has been listed once.
    bool m_listed = false;
    // What the next sync starts from; kept only once everything before it has been read.
    QString m_syncToken;
    WebDavClient m_client;
    std::shared_ptr<CollectionCache> m_cache;
    QList<Step> m_queue;
    bool m_running = false;
    // Last, so that it goes first: nothing read after that reaches this session.
    WorkerTasks m_tasks;
};

} // namespace zaz::caldav
