#pragma once

#include "reminders/reminders_store.h"

#include <QList>

#include <functional>
#include <optional>

namespace zaz {

// An in-memory reminders store for tests, answering like a real one (later, on the
// event loop, never to a destroyed receiver) and able to act out its failures.
class FakeRemindersStore : public RemindersStore {
    Q_OBJECT

public:
    using RemindersStore::RemindersStore;

    QString displayName() const override { return name; }
    QString unavailableReason() const override { return unavailable; }
    RemindersAccess access() const override { return accessState; }
    bool asksForAccess() const override { return asks; }
    void requestAccess(QObject *receiver, AccessDone done) override;
    void fetchDefaultList(QObject *receiver, ListDone done) override;
    void fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done) override;
    void saveWithoutCommit(const Reminder &reminder) override;
    void commit(QObject *receiver, WriteDone done) override;
    void restore(const ItemRevision &revision, QObject *receiver, WriteDone done) override;
    void watchForChanges(bool on) override { watching = on; }

    // Delivers the answers held back while `holdAnswers` is set, in order.
    void releaseAnswers();

    QString name = QStringLiteral("テスト用リマインダー");
    RemindersAccess accessState = RemindersAccess::NotDetermined;
    // Why the store cannot be used; empty when it can.
    QString unavailable;
    // Whether access takes the user's yes; a server account's store needs none.
    bool asks = true;
    // What the user answers to the next access request.
    bool userSaysYes = true;
    // While set, access requests find no server (down, or failing): access stays as it
    // was and the answer is no.
    bool unreachable = false;
    // The list new reminders go into; none acts out a store without one.
    std::optional<ReminderList> defaultList = ReminderList{QStringLiteral("inbox"), QStringLiteral("受信箱"), {}};
    // Every stored reminder, open and completed, in the order they were first saved.
    QList<Reminder> items;
    // Reminders saved without commit and not committed yet.
    QList<Reminder> held;
    // When set, every fetch fails with this text.
    std::optional<QString> fetchFailure;
    // How many more reminders are written before a write fails; negative: none fails.
    int writesUntilFailure = -1;
    // Why that write failed, in the user's words; empty acts out a store that cannot tell.
    QString writeFailureReason;
    // Items every fetch that works reports as unreadable.
    QList<SkippedItem> skipped;
    // While set, answers wait for releaseAnswers() instead of arriving on their own.
    bool holdAnswers = false;

    // Whether someone watches for changes; tests emit changed() themselves.
    bool watching = false;
    int accessRequests = 0;
    int fetches = 0;
    int commits = 0;

private:
    template <typename Answer> void answer(QObject *receiver, std::function<void(Answer)> done, Answer value);

    QList<std::function<void()>> m_heldAnswers;
};

} // namespace zaz
