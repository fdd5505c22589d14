#pragma once

#include "reminders/caldav/caldav_failure.h"
#include "reminders/caldav/collection_cache.h"
#include "reminders/caldav/web_dav_client.h"
#include "reminders/reminder.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zaz {
class CalDavRemindersStore;
}

namespace zaz::caldav {

// The store's conversation with the server: one operation at a time, in the order asked
// for, network on the store's thread and parsing on a worker thread.
class CalDavSession : public QObject {
    Q_OBJECT

public:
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
    // Runs `work` on the worker with the cache, then `then` on this thread with its result.
    template <typename Result>
    void onWorker(std::function<Result(CollectionCache &)> work, std::function<void(Result)> then);
    // Reports `response` to the store; true when it is a success.
    bool worked(const WebDavResponse &response);
    void failed(const CalDavFailure &failure);
    // Finds the collection when the account names none, then calls `then` (false: none).
    void withCollection(std::function<void(bool found)> then);
    // Tells whether the cache changed, or why it could not be brought up to date.
    using Fetched = std::function<void(std::optional<CalDavFailure>, bool changed)>;
    // Applies an answer to the cache; tells whether the cache changed.
    using Apply = std::function<bool(CollectionCache &, const Multistatus &)>;
    // A calendar-query for every item, after the collection's sync token.
    void fullFetch(Fetched done);
    // A sync-collection for what changed since the last token; with none yet, for everything.
    void syncFetch(Fetched done);
    // A calendar-multiget for items a sync answer named without their data.
    void fetchMissing(QStringList paths, Fetched done);
    // The failure, reported to the store, when `response` is not the multistatus asked for.
    std::optional<CalDavFailure> notMultistatus(const WebDavResponse &response);
    // Reads a multistatus answer on the worker and applies it there.
    void readAnswer(QByteArray body, Apply apply, Fetched done);

    struct WriteRun;
    void writeNext(std::shared_ptr<WriteRun> run);
    void completeItem(std::shared_ptr<WriteRun> run, const Reminder &reminder, QString path, bool retried);
    void putNew(std::shared_ptr<WriteRun> run, const Reminder &reminder);
    void dropSeriesNext(std::shared_ptr<WriteRun> run);
    void finishWrite(std::shared_ptr<WriteRun> run, std::optional<QString> failure);

    CalDavRemindersStore &m_store;
    QUrl m_address;
    QUrl m_collection;
    QString m_collectionName;
    // The server refused a sync without a token: every fetch reads the whole collection.
    bool m_syncUnsupported = false;
    WebDavClient m_client;
    std::shared_ptr<CollectionCache> m_cache;
    QList<Step> m_queue;
    bool m_running = false;
    QThreadPool m_worker;
};

} // namespace zaz::caldav
