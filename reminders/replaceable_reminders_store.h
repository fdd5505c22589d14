#pragma once

#include "reminders/reminders_store.h"

#include <memory>

namespace zaz {

// The store the user chose, which they may change while the program runs: every request
// goes to the current store. Those who hold this one keep it across a change; answers
// still on their way from the store replaced are dropped with it.
class ReplaceableRemindersStore : public RemindersStore {
    Q_OBJECT

public:
    explicit ReplaceableRemindersStore(std::unique_ptr<RemindersStore> store, QObject *parent = nullptr);

    RemindersStore &current() const { return *m_store; }
    // Uses `store` from now on; reminders held for a commit are dropped with the old one.
    // The watch carries over, and those who listen are told that the items may differ.
    void replace(std::unique_ptr<RemindersStore> store);

    QString displayName() const override { return m_store->displayName(); }
    QString unavailableReason() const override { return m_store->unavailableReason(); }
    RemindersAccess access() const override { return m_store->access(); }
    bool asksForAccess() const override { return m_store->asksForAccess(); }
    void requestAccess(QObject *receiver, AccessDone done) override;
    void fetchDefaultList(QObject *receiver, ListDone done) override;
    void fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done) override;
    void saveWithoutCommit(const Reminder &reminder) override { m_store->saveWithoutCommit(reminder); }
    void commit(QObject *receiver, WriteDone done) override;
    // A revision belongs to the store that wrote it: take back only before a replacement.
    void restore(const ItemRevision &revision, QObject *receiver, WriteDone done) override;
    void watchForChanges(bool on) override;

private:
    // Passes on what the current store tells.
    void relaySignals();

    std::unique_ptr<RemindersStore> m_store;
    bool m_watching = false;
};

} // namespace zaz
