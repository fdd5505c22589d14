/*
 * Forwards every reminders request and property query to one owned store that replace can swap
 * while the program runs, and relays that store's changed and accessChanged signals as its own. It
 * remembers the last watchForChanges setting, so replace can apply it to the next store before
 * telling listeners that the items may differ.
 */
#include "reminders/replaceable_reminders_store.h"

namespace zaz {

ReplaceableRemindersStore::ReplaceableRemindersStore(std::unique_ptr<RemindersStore> store, QObject *parent)
    : RemindersStore(parent), m_store(std::move(store))
{
    relaySignals();
}

void ReplaceableRemindersStore::replace(std::unique_ptr<RemindersStore> store)
{
    m_store = std::move(store);
    // Connected before the watch starts, so a change the new store signals while starting to watch
    // still reaches listeners; the old store's connections ended when the assignment above
    // destroyed it.
    relaySignals();
    m_store->watchForChanges(m_watching);
    emit changed();
}

void ReplaceableRemindersStore::relaySignals()
{
    connect(m_store.get(), &RemindersStore::changed, this, &RemindersStore::changed);
    connect(m_store.get(), &RemindersStore::accessChanged, this, &RemindersStore::accessChanged);
}

void ReplaceableRemindersStore::requestAccess(QObject *receiver, AccessDone done)
{
    m_store->requestAccess(receiver, std::move(done));
}

void ReplaceableRemindersStore::fetchDefaultList(QObject *receiver, ListDone done)
{
    m_store->fetchDefaultList(receiver, std::move(done));
}

void ReplaceableRemindersStore::fetchIncomplete(std::optional<DueWindow> window, QObject *receiver, FetchDone done)
{
    m_store->fetchIncomplete(window, receiver, std::move(done));
}

void ReplaceableRemindersStore::commit(QObject *receiver, WriteDone done)
{
    m_store->commit(receiver, std::move(done));
}

void ReplaceableRemindersStore::restore(const ItemRevision &revision, QObject *receiver, WriteDone done)
{
    m_store->restore(revision, receiver, std::move(done));
}

void ReplaceableRemindersStore::watchForChanges(bool on)
{
    // Remembered so that replace can give the next store the same watch.
    m_watching = on;
    m_store->watchForChanges(on);
}

} // namespace zaz
