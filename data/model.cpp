/*
 * Holds the personal data in memory on top of a SecureStore: it loads the value once, right away
 * or from the store's delayed answer, then refuses changes until loaded, and saves the whole value
 * after each change before emitting changed.
 */
#include "data/model.h"

#include "data/secure_store.h"

namespace zaz {

Model::Model(SecureStore &store, Loading loading) : m_store(store)
{
    if (loading == Loading::Now) {
        m_stored = store.load();
        m_loaded = true;
        return;
    }
    // m_loaded is set before the signals are emitted, so their handlers already see isLoaded() as
    // true.
    store.loadLater(this, [this](StoredData value) {
        m_stored = std::move(value);
        m_loaded = true;
        emit loaded();
        emit changed();
    });
}

Model &Model::shared()
{
    static Model model(SecureStore::shared(), Loading::Later);
    return model;
}

bool Model::waitsForKeychain() const
{
    return !m_loaded && m_store.waitingForKey();
}

bool Model::saveLocked() const
{
    return m_store.saveLocked();
}

void Model::setStored(StoredData value)
{
    if (!m_loaded)
        return;
    m_stored = std::move(value);
    m_store.save(m_stored);
    emit changed();
}

void Model::update(const std::function<void(StoredData &)> &change)
{
    if (!m_loaded)
        return;
    change(m_stored);
    m_store.save(m_stored);
    emit changed();
}

} // namespace zaz
