/*
 * Stands in for a reminders store for tests, keeping reminders in memory. Public switches decide
 * access, failures and when answers go out, and public counters record the calls. Every answer
 * goes through answer(), which sends it through a StoreReply at once, or queues it while
 * holdAnswers is set until releaseAnswers. Writes go to `held` through saveWithoutCommit and reach
 * `items` only on commit.
 */
#include "reminders/fake/fake_reminders_store.h"

#include "platform/store_reply.h"

namespace zaz {

template <typename Answer>
void FakeRemindersStore::answer(QObject *receiver, std::function<void(Answer)> done, Answer value)
{
    StoreReply<Answer> reply(this, receiver, std::move(done));
    std::function<void()> send = [reply, value]() mutable { std::move(reply).send(std::move(value)); };
    // While held, answers wait until a test calls releaseAnswers, so the test chooses when
    // callbacks run.
    if (holdAnswers)
        m_heldAnswers.append(std::move(send));
    else
        send();
}

void FakeRemindersStore::releaseAnswers()
{
    // The list is swapped out first, so answers queued while these are sent wait for the next
    // release.
    for (const std::function<void()> &send : std::exchange(m_heldAnswers, {}))
        send();
}

void FakeRemindersStore::requestAccess(QObject *receiver, AccessDone done)
{
    ++accessRequests;
    // An unreachable store answers false and leaves the access state as it was.
    if (unreachable) {
        answer(receiver, std::move(done), false);
        return;
    }
    if (accessState != RemindersAccess::Granted) {
        // Only an undecided or refused state is asked again; once granted, access stays granted.
        accessState = userSaysYes ? RemindersAccess::Granted : RemindersAccess::Refused;
        emit accessChanged();
    }
    answer(receiver, std::move(done), accessState == RemindersAccess::Granted);
}

void FakeRemindersStore::fetchDefaultList(QObject *receiver, ListDone done)
{
    answer(receiver, std::move(done), accessState == RemindersAccess::Granted ? defaultList : std::nullopt);
}

void FakeRemindersStore::fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done)
{
    ++fetches;
    ReminderFetch fetch;
    if (accessState != RemindersAccess::Granted)
        fetch.failure = QStringLiteral("no access");
    else if (fetchFailure)
        fetch.failure = *fetchFailure;
    else
        fetch.skipped = skipped;
    // When the fetch has a failure, no reminders are added. The window check includes both ends,
    // and a reminder with no due date never falls inside a window.
    for (const Reminder &reminder : std::as_const(items)) {
        if (!fetch.failure.isEmpty() || reminder.completed)
            continue;
        if (window && (!reminder.due || *reminder.due < window->start || *reminder.due > window->end))
            continue;
        fetch.reminders.append(reminder);
    }
    answer(receiver, std::move(done), std::move(fetch));
}

void FakeRemindersStore::saveWithoutCommit(const Reminder &reminder)
{
    held.append(reminder);
}

void FakeRemindersStore::commit(QObject *receiver, WriteDone done)
{
    ++commits;
    const QList<Reminder> before = items;
    WriteResult result;
    std::optional<QString> &failure = result.failure;
    for (Reminder reminder : std::exchange(held, {})) {
        // The count of writes still to succeed: -1 never fails, and 0 fails the next write. For
        // example, 2 lets two writes through, fails the third, and ends at -1, so no later write
        // fails.
        if (writesUntilFailure >= 0 && writesUntilFailure-- == 0) {
            failure = QStringLiteral("write failed: ") + reminder.identifier;
            result.reason = writeFailureReason;
            break;
        }
        const auto stored = std::find_if(
            items.begin(), items.end(), [&](const Reminder &item) { return item.identifier == reminder.identifier; });
        // Only completed ones are reported as gone; other writes to a deleted item are dropped.
        if (stored == items.end() && !reminder.storageKey.isEmpty()) {
            // Stored once, deleted since.
            if (reminder.completed)
                result.gone.append(reminder.identifier);
        } else if (stored == items.end()) {
            // A new item's storage key is its identifier.
            reminder.storageKey = reminder.identifier;
            items.append(reminder);
        } else if (reminder.completed && !stored->completed) {
            // Records the item as it was before completion, for restore. Any other change to an
            // existing item is not applied.
            result.revisions.append({*stored, {}, {}});
            stored->completed = reminder.completed;
        }
    }
    // Like the real stores: the items this commit created go again.
    if (failure) {
        // Removes every item whose identifier was absent before the commit. Completions already
        // applied to older items stay.
        items.erase(std::remove_if(items.begin(), items.end(),
                        [&](const Reminder &item) {
                            return std::none_of(before.begin(), before.end(),
                                [&](const Reminder &old) { return old.identifier == item.identifier; });
                        }),
            items.end());
    }
    answer(receiver, std::move(done), std::move(result));
}

void FakeRemindersStore::restore(const ItemRevision &revision, QObject *receiver, WriteDone done)
{
    ++commits;
    WriteResult result;
    // Uses the same countdown as commit, so both draw on one count of writes.
    if (writesUntilFailure >= 0 && writesUntilFailure-- == 0) {
        result.failure = QStringLiteral("write failed: ") + revision.before.identifier;
    } else {
        // Removes the revised item and any items created under the revision's keys, then puts back
        // the earlier state.
        items.removeIf([&](const Reminder &item) {
            return item.identifier == revision.before.identifier || revision.createdKeys.contains(item.storageKey);
        });
        items.append(revision.before);
    }
    answer(receiver, std::move(done), std::move(result));
}

} // namespace zaz
