/*
 * Runs the store's CalDAV work one step at a time: each public call queues a step that gets a
 * `finished` callback, and the next step starts only once that is called. Every step first makes
 * sure a collection is known, discovering one when the account named none, then sends WebDAV
 * requests through m_client and has answers parsed into the shared CollectionCache by worker
 * tasks. A fetch lists the whole collection the first time, and later asks only for changes since
 * the kept sync token, reading by multiget the items a sync names without their data. A commit
 * walks one shared WriteRun through its reminders in order: it adds new items with If-None-Match,
 * completes stored ones with If-Match, and deletes what it created if anything fails. Each answer
 * goes to the store through worked() or failed(), so the store's access and last failure follow
 * the server.
 */
#include "reminders/caldav/caldav_session.h"

#include "reminders/caldav/caldav_reminders_store.h"
#include "reminders/caldav/collection_finder.h"
#include "reminders/caldav/dav_requests.h"
#include "reminders/ical/ical_document.h"
#include "reminders/ical/todo_item.h"
#include "reminders/ical/todo_recurrence.h"
#include "reminders/ical/todo_text.h"
#include "reminders/vdir/item_files.h"

#include <QUuid>

namespace zaz::caldav {

namespace {

// Content-Type of the PROPFIND and REPORT bodies; calendarType below is sent with every PUT of
// iCalendar text.
const QByteArray xmlType = "application/xml; charset=utf-8";
const QByteArray calendarType = "text/calendar; charset=utf-8";

// What completing one stored item takes, worked out from its current text.
struct Completion {
    // Defaults to Failed, so a Completion built without a kind never leads to a write; only Write
    // carries text, and next is written only when its kind is Next.
    enum class Kind { AlreadyDone, NotOurs, Failed, Write } kind = Kind::Failed;
    QByteArray text;
    ical::NextOccurrence next;
    QString failure;
};

Completion completionOf(const QByteArray &bytes, const Reminder &reminder, const QDateTime &now, const QString &nextUid)
{
    const ical::IcalDocument document = ical::readIcalDocument(bytes);
    if (document.kind != ical::IcalDocument::Kind::Todo)
        return {Completion::Kind::Failed, {}, {}, u"not a sound to-do item, left as it is"_qs};
    const ical::TodoItem item = ical::readTodoItem(document);
    // Another item is stored at the path; completeItem counts the reminder as gone and writes
    // nothing.
    if (item.uid != reminder.identifier)
        return {Completion::Kind::NotOurs, {}, {}, {}};
    // Completed elsewhere meanwhile: that completion stands.
    if (item.done)
        return {Completion::Kind::AlreadyDone, {}, {}, {}};
    // The completed text is built from the stored bytes, so it starts from the server's current
    // version of the item; nullopt fails this reminder and so the commit.
    std::optional<QByteArray> text = ical::completedTodoText(bytes, *reminder.completed, now);
    if (!text)
        return {Completion::Kind::Failed, {}, {}, u"cannot mark completed"_qs};
    // nextUid names the following occurrence if the item repeats. Unknown fails the completion
    // instead of marking a series done when its continuation cannot be written.
    ical::NextOccurrence next = ical::nextOccurrence(document, nextUid, now);
    if (next.kind == ical::NextOccurrence::Kind::Unknown)
        return {Completion::Kind::Failed, {}, {}, u"cannot tell the next occurrence of a repeating item"_qs};
    return {Completion::Kind::Write, std::move(*text), std::move(next), {}};
}

// Whether the item a server holds is the new item `reminder` as we would write it: saved by
// an earlier try whose answer never arrived.
bool isOurNewItem(const QByteArray &held, const Reminder &reminder, const QDateTime &now)
{
    // Renders the reminder with the same newTodoText and the same `now` that putNew sent, then
    // compares only UID, title, due and whether the due is a date; other properties may differ.
    const ical::IcalDocument theirs = ical::readIcalDocument(held);
    const ical::IcalDocument ours = ical::readIcalDocument(ical::newTodoText(reminder, now));
    if (theirs.kind != ical::IcalDocument::Kind::Todo || ours.kind != ical::IcalDocument::Kind::Todo)
        return false;
    const ical::TodoItem found = ical::readTodoItem(theirs);
    const ical::TodoItem wanted = ical::readTodoItem(ours);
    return found.uid == wanted.uid && found.title == wanted.title && found.due == wanted.due &&
        found.dueIsDate == wanted.dueIsDate;
}

// Technical detail for the commit's failure text: the transport reason, or the bare status such as
// "HTTP 412".
QString describe(const WebDavResponse &response)
{
    if (response.failure)
        return response.failure->reason;
    return u"HTTP %1"_qs.arg(response.status);
}

// What the user is told of a write the server did not take: that it could not be reached,
// or its refusal of the account or its own error, where the answer is one of those.
QString reasonFor(const WebDavResponse &response)
{
    // Only transport failures, 401, 403 and 5xx give the user a reason; a 412 or 404 gives an
    // empty one, and the detail stays in the failure text alone. failureForStatus is taken to
    // yield a failure for those statuses, as worked() also assumes.
    if (response.failure)
        return response.failure->reason;
    if (response.status == 401 || response.status == 403 || response.status >= 500)
        return failureForStatus(response.status)->reason;
    return {};
}

} // namespace

// Shared through a shared_ptr by every callback of one commit, so it lives until finishWrite has
// called done and finished.
struct CalDavSession::WriteRun {
    QList<Reminder> reminders;
    // Index of the next reminder to write, moved on before that reminder's requests are sent.
    qsizetype next = 0;
    QDateTime now;
    WriteResult result;
    // URLs of the items this commit created, removed again when it fails.
    QList<QUrl> created;
    // The next occurrence written for the repeating item being completed, kept when its
    // completion is tried again after a conflict.
    std::optional<QUrl> seriesNext;
    std::function<void(WriteResult)> done;
    std::function<void()> finished;
};

// When the account names a collection the cache is made at once and no discovery runs; otherwise
// m_cache stays null until withCollection finds one.
CalDavSession::CalDavSession(CalDavRemindersStore &store, const QUrl &address, const QUrl &collection,
    const QString &userName, const QString &password, TimeSource &time)
    : m_store(store), m_address(address), m_collection(collection), m_client(address, userName, password, time)
{
    if (m_collection.isValid())
        m_cache = std::make_shared<CollectionCache>(m_collection);
    // Done here, before any worker task can parse iCalendar text.
    ical::prepareIcalForThreads();
}

CalDavSession::~CalDavSession() = default;

// Starts the step right away, inside this call, when nothing is running; otherwise it waits its
// turn.
void CalDavSession::enqueue(Step step)
{
    m_queue.append(std::move(step));
    if (!m_running)
        runNext();
}

// Every step must call `finished` exactly once, or the queue stalls for good. m_running is set
// before the step runs, so a step that enqueues another synchronously does not start a second one
// beside itself.
void CalDavSession::runNext()
{
    if (m_queue.isEmpty()) {
        m_running = false;
        return;
    }
    m_running = true;
    Step step = m_queue.takeFirst();
    step([this] { runNext(); });
}

// The task captures the cache's shared_ptr, so the cache outlives the worker task. Callers run
// only after withCollection has set m_cache.
template <typename Result>
void CalDavSession::onWorker(
    std::function<Result(CollectionCache &, const StopRequest &)> work, std::function<void(Result)> then)
{
    m_tasks.run<Result>(
        [cache = m_cache, work = std::move(work)](const StopRequest &stop) { return work(*cache, stop); },
        std::move(then));
}

// True only for an answer with no transport failure and a status failureForStatus does not count
// as failure, so a 201 or 204 passes. Only a success reaches requestWorked.
bool CalDavSession::worked(const WebDavResponse &response)
{
    if (response.failure) {
        failed(*response.failure);
        return false;
    }
    if (std::optional<CalDavFailure> failure = failureForStatus(response.status)) {
        // A missing item or a precondition is the caller's to judge, not the server's fault.
        if (response.status == 401 || response.status == 403 || response.status >= 500)
            failed(*failure);
        return false;
    }
    m_store.requestWorked();
    return true;
}

// Every failure reaches the store this way, which updates its access and last failure.
void CalDavSession::failed(const CalDavFailure &failure)
{
    m_store.requestFailed(failure);
}

// With a cache already made, `then` runs synchronously without any request; otherwise the server
// is searched for to-do collections once, and the result sticks for the session's life.
void CalDavSession::withCollection(std::function<void(bool found)> then)
{
    if (m_cache) {
        then(true);
        return;
    }
    findTodoCollections(m_client, m_tasks, m_address, [this, then = std::move(then)](CalDavDiscoveryResult result) {
        if (const CalDavFailure *failure = std::get_if<CalDavFailure>(&result)) {
            failed(*failure);
            then(false);
            return;
        }
        // Discovery answered, so the credentials worked: requestWorked comes first, and an empty
        // result then sets the last failure to NotCalDav after it.
        const QList<CalDavCollection> &collections = std::get<QList<CalDavCollection>>(result);
        m_store.requestWorked();
        if (collections.isEmpty()) {
            failed({CalDavFailureKind::NotCalDav, u"サーバーにリマインダーのカレンダーがありません"_qs});
            then(false);
            return;
        }
        // The first collection found becomes the target of every later request and the identity of
        // the list.
        m_collection = collections.first().url;
        m_collectionName = collections.first().displayName;
        m_cache = std::make_shared<CollectionCache>(m_collection);
        then(true);
    });
}

// One PROPFIND of depth 0 on the collection: access is granted only on a 207 answer.
void CalDavSession::checkAccess(std::function<void(bool)> done)
{
    enqueue([this, done = std::move(done)](std::function<void()> finished) {
        withCollection([this, done, finished](bool found) {
            if (!found) {
                done(false);
                finished();
                return;
            }
            WebDavRequest request{
                "PROPFIND", m_collection, {{"Depth", "0"}, {"Content-Type", xmlType}}, dav_body::discoveryPropfind()};
            m_client.send(std::move(request), [this, done, finished](WebDavResponse response) {
                const bool ok = worked(response) && response.status == 207;
                if (!ok) {
                    // worked() already reported transport failures, 401, 403 and 5xx; any other
                    // refusal, or a 2xx that is not 207 (read as a malformed answer), is reported
                    // here so the store still learns of it.
                    if (!response.failure && response.status != 401 && response.status != 403)
                        failed(failureForStatus(response.status).value_or(malformedAnswer()));
                    done(false);
                    finished();
                    return;
                }
                // The display name is parsed off the store's thread; an empty one keeps any name
                // discovery found.
                m_tasks.run<QString>(
                    [body = std::move(response.body)](const StopRequest &) {
                        const std::optional<Multistatus> answer = readMultistatus(body);
                        return answer && !answer->resources.isEmpty() ? answer->resources.first().displayName
                                                                      : QString();
                    },
                    [this, done, finished](QString name) {
                        if (!name.isEmpty())
                            m_collectionName = name;
                        done(true);
                        finished();
                    });
            });
        });
    });
}

// The list's identifier is the collection URL as text, which writeNext compares with each
// reminder's list.
void CalDavSession::defaultList(std::function<void(std::optional<ReminderList>)> done)
{
    enqueue([this, done = std::move(done)](std::function<void()> finished) {
        withCollection([this, done, finished](bool found) {
            if (!found)
                done(std::nullopt);
            else
                done(ReminderList{m_collection.toString(),
                    m_collectionName.isEmpty() ? m_collection.path().section(u'/', -2, -2) : m_collectionName, {}});
            finished();
        });
    });
}

// `changed` tells whether the cache's items changed in this fetch.
void CalDavSession::fetch(std::optional<DueWindow> window, std::function<void(ReminderFetch, bool changed)> done)
{
    enqueue([this, window, done = std::move(done)](std::function<void()> finished) {
        withCollection([this, window, done, finished](bool found) {
            if (!found) {
                ReminderFetch none;
                none.failure = u"サーバーにリマインダーのカレンダーが見つかりません"_qs;
                done(std::move(none), false);
                finished();
                return;
            }
            // Every outcome is built on a worker from the cache, whichever way the data was
            // fetched.
            auto deliver = [this, window, done, finished](std::optional<CalDavFailure> failure, bool changed) {
                onWorker<ReminderFetch>(
                    [window, failure](CollectionCache &cache, const StopRequest &) {
                        if (!failure)
                            return cache.open(window);
                        // The last list stays shown, marked as not current; nothing is
                        // announced from it.
                        ReminderFetch fetch = window || !cache.filled() ? ReminderFetch{} : cache.open(std::nullopt);
                        fetch.stale = !window && cache.filled();
                        fetch.failure = failure->reason;
                        return fetch;
                    },
                    [done, finished, changed](ReminderFetch fetch) {
                        done(std::move(fetch), changed);
                        finished();
                    });
            };
            // The first fetch lists the collection: a sync from no token costs the same on
            // servers that send the data with it, and a request more on those that do not.
            if (m_syncUnsupported || !m_listed)
                fullFetch(std::move(deliver));
            else
                syncFetch(std::move(deliver));
        });
    });
}

// Returns nullopt only for a 207. Any other answer is reported to the store here, including a 2xx
// that worked() passed, which becomes a malformed answer.
std::optional<CalDavFailure> CalDavSession::notMultistatus(const WebDavResponse &response)
{
    if (worked(response) && response.status == 207)
        return std::nullopt;
    const CalDavFailure failure =
        response.failure ? *response.failure : failureForStatus(response.status).value_or(malformedAnswer());
    failed(failure);
    return failure;
}

// The cache parses the body on a worker, honouring the stop request. An unreadable body is
// reported as malformed, and `done` then gets an empty Reading, so nothing counts as changed.
void CalDavSession::readAnswer(CollectionCache::Answer kind, QByteArray body, Read done)
{
    onWorker<std::optional<CollectionCache::Reading>>(
        [kind, body = std::move(body)](
            CollectionCache &cache, const StopRequest &stop) { return cache.read(kind, body, stop); },
        [this, done = std::move(done)](std::optional<CollectionCache::Reading> reading) {
            if (!reading) {
                failed(malformedAnswer());
                done(malformedAnswer(), {});
                return;
            }
            done(std::nullopt, std::move(*reading));
        });
}

// An empty token makes the next syncFetch send none and read its answer as AllChanges.
void CalDavSession::keepSyncToken(const QString &token)
{
    // A server could grow its token without bound, and we would send it back with every
    // request: past a sane length the collection is listed anew instead.
    m_syncToken = token.size() <= longestSyncToken ? token : QString();
}

// Costs two requests: a PROPFIND for the token, then the full listing. A server that returns no
// token leaves it empty.
void CalDavSession::fullFetch(Fetched done)
{
    // The token first: whatever changes after it is in the next sync answer.
    WebDavRequest tokenRequest{
        "PROPFIND", m_collection, {{"Depth", "0"}, {"Content-Type", xmlType}}, dav_body::syncTokenPropfind()};
    m_client.send(std::move(tokenRequest), [this, done = std::move(done)](WebDavResponse response) {
        if (std::optional<CalDavFailure> failure = notMultistatus(response)) {
            done(std::move(failure), false);
            return;
        }
        m_tasks.run<QString>(
            [body = std::move(response.body)](const StopRequest &) {
                const std::optional<Multistatus> answer = readMultistatus(body);
                return answer && !answer->resources.isEmpty() ? answer->resources.first().syncToken : QString();
            },
            [this, done](QString token) { listAll(token, done); });
    });
}

// The token is kept and m_listed set only when the listing was read; a failure leaves both as they
// were, so the next fetch lists again.
void CalDavSession::listAll(const QString &token, Fetched done)
{
    WebDavRequest query{"REPORT", m_collection, {{"Depth", "1"}, {"Content-Type", xmlType}}, dav_body::todoQuery()};
    m_client.send(std::move(query), [this, done = std::move(done), token](WebDavResponse response) {
        if (std::optional<CalDavFailure> failure = notMultistatus(response)) {
            done(std::move(failure), false);
            return;
        }
        readAnswer(CollectionCache::Answer::Listing, std::move(response.body),
            [this, done, token](std::optional<CalDavFailure> failure, CollectionCache::Reading reading) {
                if (!failure) {
                    keepSyncToken(token);
                    m_listed = true;
                }
                done(std::move(failure), reading.changed);
            });
    });
}

// A REPORT of depth 0 asking for changes since m_syncToken.
void CalDavSession::syncFetch(Fetched done)
{
    WebDavRequest request{
        "REPORT", m_collection, {{"Depth", "0"}, {"Content-Type", xmlType}}, dav_body::syncCollection(m_syncToken)};
    m_client.send(std::move(request), [this, done = std::move(done)](WebDavResponse response) {
        // Any answer without a transport failure that is not 207, 5xx or 401 leads to a full
        // listing: 403, 404, 409 or a 200 alike. Only a refused sync from no token marks sync
        // unsupported, after which every fetch lists; for example, a 409 on token "abc" clears the
        // token and lists once, and sync is tried again after.
        if (!response.failure && response.status != 207 && response.status < 500 && response.status != 401) {
            // The token is no longer valid, or the server offers no sync: read it all.
            m_syncUnsupported = m_syncToken.isEmpty();
            m_syncToken.clear();
            fullFetch(done);
            return;
        }
        if (std::optional<CalDavFailure> failure = notMultistatus(response)) {
            done(std::move(failure), false);
            return;
        }
        // An empty token means the answer holds the whole collection, not changes against what is
        // cached.
        const auto kind =
            m_syncToken.isEmpty() ? CollectionCache::Answer::AllChanges : CollectionCache::Answer::Changes;
        readAnswer(kind, std::move(response.body),
            [this, done](std::optional<CalDavFailure> failure, CollectionCache::Reading reading) {
                if (failure) {
                    done(std::move(failure), reading.changed);
                    return;
                }
                // `missing` are items the sync named without their data.
                if (reading.missing.isEmpty()) {
                    keepSyncToken(reading.syncToken);
                    done(std::nullopt, reading.changed);
                    return;
                }
                // Many items without their data (a first sync on Xandikos names them all):
                // the collection is listed instead.
                if (reading.missing.size() > mostItemsByMultiget) {
                    listAll(reading.syncToken,
                        [done, changed = reading.changed](std::optional<CalDavFailure> failure, bool more) {
                            done(std::move(failure), changed || more);
                        });
                    return;
                }
                // The token moves on only once every item it covers has arrived: until then
                // the next sync names the rest again.
                fetchMissing(std::move(reading.missing),
                    [this, done, changed = reading.changed, token = reading.syncToken](
                        std::optional<CalDavFailure> failure, bool more) {
                        if (!failure)
                            keepSyncToken(token);
                        done(std::move(failure), changed || more);
                    });
            });
    });
}

// State shared by the batches of one fetchMissing. next indexes the next unsent path, running
// counts batches in flight, and changed gathers every batch's result.
struct CalDavSession::Multigets {
    QStringList paths;
    qsizetype next = 0;
    int running = 0;
    bool changed = false;
    // Items of multigets that failed, and the first failure.
    qsizetype unread = 0;
    std::optional<CalDavFailure> failure;
    Fetched done;
};

// Starts up to multigetsAtOnce batches; each answer sends the next batch, so no more than that
// many are ever in flight.
void CalDavSession::fetchMissing(QStringList paths, Fetched done)
{
    auto run = std::make_shared<Multigets>();
    run->paths = std::move(paths);
    run->done = std::move(done);
    for (int i = 0; i < multigetsAtOnce; ++i)
        sendMultiget(run);
}

void CalDavSession::sendMultiget(std::shared_ptr<Multigets> run)
{
    // After a failure no more are sent: the server is likely to fail them too.
    if (run->next == run->paths.size() || run->failure) {
        // Whichever call finds nothing left to send and nothing running delivers; done is
        // exchanged away so the calls that come after it return at once.
        if (run->running > 0 || !run->done)
            return;
        const Fetched done = std::exchange(run->done, {});
        if (!run->failure) {
            done(std::nullopt, run->changed);
            return;
        }
        // Example with batches of 10 and 25 paths: batches one and two sent (next = 20), batch one
        // fails (unread = 10), batch two answers; the message then counts 10 + (25 − 20) = 15
        // items.
        const qsizetype unread = run->unread + (run->paths.size() - run->next);
        done(CalDavFailure{run->failure->kind,
                 u"一覧を最後まで読み込めませんでした。%1件が届いていません（%2）"_qs.arg(unread).arg(
                     run->failure->reason)},
            run->changed);
        return;
    }
    const QStringList batch = run->paths.mid(run->next, itemsPerMultiget);
    run->next += batch.size();
    ++run->running;
    WebDavRequest request{
        "REPORT", m_collection, {{"Depth", "1"}, {"Content-Type", xmlType}}, dav_body::multiget(batch)};
    m_client.send(std::move(request), [this, run, count = batch.size()](WebDavResponse response) {
        if (std::optional<CalDavFailure> failure = notMultistatus(response)) {
            --run->running;
            run->unread += count;
            // value_or keeps the first failure of the run.
            run->failure = run->failure.value_or(*failure);
            sendMultiget(run);
            return;
        }
        readAnswer(CollectionCache::Answer::Items, std::move(response.body),
            [this, run, count](std::optional<CalDavFailure> failure, CollectionCache::Reading reading) {
                --run->running;
                run->changed = run->changed || reading.changed;
                if (failure) {
                    run->unread += count;
                    run->failure = run->failure.value_or(*failure);
                }
                sendMultiget(run);
            });
    });
}

// The whole commit is one queue step, so no fetch or other commit runs between its requests.
void CalDavSession::write(QList<Reminder> reminders, QDateTime now, std::function<void(WriteResult)> done)
{
    enqueue([this, reminders = std::move(reminders), now, done = std::move(done)](std::function<void()> finished) {
        withCollection([this, reminders, now, done, finished](bool found) {
            if (!found) {
                done(WriteResult{u"サーバーにリマインダーのカレンダーが見つかりません"_qs, {}});
                finished();
                return;
            }
            auto run = std::make_shared<WriteRun>();
            run->reminders = reminders;
            run->now = now;
            run->done = done;
            run->finished = finished;
            writeNext(std::move(run));
        });
    });
}

// Reminders are written strictly one after another; whatever ends the commit goes through
// finishWrite, which first removes what this run created.
void CalDavSession::writeNext(std::shared_ptr<WriteRun> run)
{
    if (run->next == run->reminders.size()) {
        finishWrite(std::move(run), std::nullopt);
        return;
    }
    const Reminder reminder = run->reminders[run->next++];
    // Cleared for each reminder, as it only marks a next occurrence already written for the
    // reminder being completed.
    run->seriesNext.reset();
    if (reminder.list != m_collection.toString()) {
        finishWrite(std::move(run), u"not a list of this store: "_qs + reminder.list);
        return;
    }
    // An empty storage key means the server has never held the reminder: it is added as a new
    // item.
    if (reminder.storageKey.isEmpty()) {
        putNew(std::move(run), reminder, false);
        return;
    }
    // Nothing but the completion is ever written back into a stored item.
    if (!reminder.completed) {
        writeNext(std::move(run));
        return;
    }
    // pathOf looks the key up in the cache filled by fetches; a key it does not know ends the
    // commit.
    const std::optional<QString> path = m_cache->pathOf(reminder.storageKey);
    if (!path) {
        finishWrite(std::move(run), u"not an item of this store: "_qs + reminder.storageKey);
        return;
    }
    completeItem(std::move(run), reminder, *path, false);
}

// The name is the collection path, a slash added if missing, plus the item file name for the
// reminder's UID: for "/cal/tasks" it becomes "/cal/tasks/<name>". If-None-Match "*" makes the
// server refuse with 412 rather than overwrite an item already there.
void CalDavSession::putNew(std::shared_ptr<WriteRun> run, const Reminder &reminder, bool renamed)
{
    QUrl url = m_collection;
    QString base = url.path();
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString path = base + vdir::itemFileName(reminder.identifier);
    url.setPath(path);
    WebDavRequest request{
        "PUT", url, {{"If-None-Match", "*"}, {"Content-Type", calendarType}}, ical::newTodoText(reminder, run->now)};
    m_client.send(std::move(request), [this, run, reminder, url, path, renamed](WebDavResponse response) mutable {
        if (worked(response)) {
            run->created.append(url);
            writeNext(std::move(run));
            return;
        }
        // 412: the name is taken, perhaps by this very item from an earlier try whose answer was
        // lost.
        if (!response.failure && response.status == 412) {
            takenName(std::move(run), reminder, url, renamed);
            return;
        }
        // describe() gives the failure text its detail; reasonFor() gives the user's reason, empty
        // unless the server could not be reached or refused the account or failed itself.
        finishWrite(std::move(run), u"cannot add "_qs + path + u": "_qs + describe(response), reasonFor(response));
    });
}

// Reads whatever holds the name. `renamed` marks the second try under a fresh UID, after which a
// clash ends the commit.
void CalDavSession::takenName(std::shared_ptr<WriteRun> run, const Reminder &reminder, const QUrl &url, bool renamed)
{
    m_client.send({"GET", url, {}, {}}, [this, run, reminder, url, renamed](WebDavResponse got) mutable {
        const auto elsewhere = [this, run, reminder, url, renamed] {
            if (renamed) {
                finishWrite(run, u"cannot add "_qs + url.path() + u": the name is taken"_qs);
                return;
            }
            // Another item holds the name (a UID that clashes, or the server's own idea
            // of it): once more, under a UID of its own.
            Reminder again = reminder;
            // A new upper-case UUID. Only this copy carries it; the reminder in run->reminders
            // keeps its own identifier.
            again.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            putNew(run, again, true);
        };
        if (!got.failure && (got.status == 404 || got.status == 410)) {
            elsewhere();
            return;
        }
        if (!worked(got)) {
            finishWrite(std::move(run), u"cannot read "_qs + url.path() + u": "_qs + describe(got));
            return;
        }
        // Parsing and comparing run on a worker.
        onWorker<bool>([held = std::move(got.body), reminder, now = run->now](
                           CollectionCache &, const StopRequest &) { return isOurNewItem(held, reminder, now); },
            [this, run, reminder, url, elsewhere](bool ours) mutable {
                if (!ours) {
                    elsewhere();
                    return;
                }
                // Saved before, by a save whose answer did not arrive: only the completion
                // can be left.
                if (reminder.completed)
                    completeItem(std::move(run), reminder, url.path(), false);
                else
                    writeNext(std::move(run));
            });
    });
}

// Reads the item's current text and ETag, works out the completion on a worker, then writes it
// conditionally. `retried` allows one more round after a 412.
void CalDavSession::completeItem(std::shared_ptr<WriteRun> run, const Reminder &reminder, QString path, bool retried)
{
    QUrl url = m_collection;
    url.setPath(path);
    m_client.send({"GET", url, {}, {}}, [this, run, reminder, url, path, retried](WebDavResponse got) mutable {
        // An item gone from the server is listed in result.gone, not a failure: the commit goes
        // on.
        if (!got.failure && (got.status == 404 || got.status == 410)) {
            run->result.gone.append(reminder.identifier);
            dropSeriesNext(std::move(run));
            return;
        }
        if (!worked(got)) {
            finishWrite(std::move(run), u"cannot read "_qs + path + u": "_qs + describe(got));
            return;
        }
        // Made before the worker so that the next occurrence's UID in its text and its file name
        // match.
        const QString nextUid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        onWorker<Completion>([bytes = got.body, reminder, now = run->now, nextUid](CollectionCache &,
                                 const StopRequest &) { return completionOf(bytes, reminder, now, nextUid); },
            [this, run, reminder, url, path, retried, etag = got.etag, nextUid](Completion completion) mutable {
                // Already done elsewhere: nothing is written. Another UID at the path: counted as
                // gone. Either way a next occurrence written earlier for it is deleted again.
                if (completion.kind == Completion::Kind::AlreadyDone || completion.kind == Completion::Kind::NotOurs) {
                    if (completion.kind == Completion::Kind::NotOurs)
                        run->result.gone.append(reminder.identifier);
                    dropSeriesNext(std::move(run));
                    return;
                }
                if (completion.kind == Completion::Kind::Failed) {
                    finishWrite(std::move(run), completion.failure + u": "_qs + path);
                    return;
                }
                // Held until the next occurrence is in place, if the item repeats.
                auto putCompletion = [this, run, reminder, url, path, retried, etag, text = completion.text]() mutable {
                    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", calendarType}};
                    // Without an ETag the item can only be written when nobody else changed it.
                    headers.append(etag.isEmpty() ? std::pair<QByteArray, QByteArray>{"If-Match", "*"}
                                                  : std::pair<QByteArray, QByteArray>{"If-Match", etag});
                    m_client.send(
                        {"PUT", url, headers, text}, [this, run, reminder, path, retried](WebDavResponse put) mutable {
                            if (worked(put)) {
                                writeNext(std::move(run));
                                return;
                            }
                            // Changed elsewhere since it was read: read it again and apply
                            // the completion to that, once.
                            if (!put.failure && put.status == 412 && !retried) {
                                completeItem(std::move(run), reminder, path, true);
                                return;
                            }
                            if (!put.failure && (put.status == 404 || put.status == 410)) {
                                run->result.gone.append(reminder.identifier);
                                dropSeriesNext(std::move(run));
                                return;
                            }
                            finishWrite(std::move(run), u"cannot complete "_qs + path + u": "_qs + describe(put));
                        });
                };
                // Nothing is added when the item does not repeat, or when an earlier try of this
                // item already added its next occurrence.
                if (completion.next.kind != ical::NextOccurrence::Kind::Next || run->seriesNext) {
                    putCompletion();
                    return;
                }
                // The rest of a repeating item's series goes on as a new item, written first so
                // that a failure leaves the series as it was.
                QUrl nextUrl = m_collection;
                // Put beside the completed item: section(0, -2) drops the last path segment, so
                // "/cal/tasks/a.ics" gives "/cal/tasks/" plus the new file name.
                nextUrl.setPath(path.section(u'/', 0, -2) + u'/' + vdir::itemFileName(nextUid));
                m_client.send(
                    {"PUT", nextUrl, {{"If-None-Match", "*"}, {"Content-Type", calendarType}}, completion.next.text},
                    [this, run, nextUrl, putCompletion](WebDavResponse put) mutable {
                        if (!worked(put)) {
                            finishWrite(std::move(run), u"cannot add the next occurrence: "_qs + describe(put));
                            return;
                        }
                        // Recorded in created so a later failure removes it, and in seriesNext so
                        // a retry skips it and a vanished series drops it.
                        run->created.append(nextUrl);
                        run->seriesNext = nextUrl;
                        putCompletion();
                    });
            });
    });
}

// The DELETE's answer is ignored; writing goes on either way.
void CalDavSession::dropSeriesNext(std::shared_ptr<WriteRun> run)
{
    // The series was completed or removed elsewhere: its next occurrence is not ours to add.
    if (!run->seriesNext) {
        writeNext(std::move(run));
        return;
    }
    const QUrl url = *std::exchange(run->seriesNext, std::nullopt);
    // Taken out of created so a later rollback does not delete it a second time.
    run->created.removeOne(url);
    m_client.send({"DELETE", url, {}, {}}, [this, run](WebDavResponse) mutable { writeNext(std::move(run)); });
}

// Keeps the first failure and its reason; calls that come after it pass nullopt and change
// neither.
void CalDavSession::finishWrite(std::shared_ptr<WriteRun> run, std::optional<QString> failure, const QString &reason)
{
    if (failure && !run->result.failure) {
        run->result.failure = std::move(failure);
        run->result.reason = reason;
    }
    // A failed commit removes what it created, one by one, before the next request runs.
    if (run->result.failure && !run->created.isEmpty()) {
        // Deletes the newest item first; each DELETE's answer, ignored, calls back here until
        // created is empty. A commit that worked keeps all it created.
        const QUrl url = run->created.takeLast();
        m_client.send({"DELETE", url, {}, {}},
            [this, run](WebDavResponse) mutable { finishWrite(std::move(run), std::nullopt); });
        return;
    }
    // done runs before finished, so the result is delivered before the next queued step starts.
    run->done(std::move(run->result));
    run->finished();
}

} // namespace zaz::caldav
