#include "data/model.h"

#include "data/secure_store.h"

namespace zaz {

Model::Model(SecureStore &store) : m_store(store), m_stored(store.load())
{
}

Model &Model::shared()
{
    static Model model(SecureStore::shared());
    return model;
}

bool Model::saveLocked() const
{
    return m_store.saveLocked();
}

void Model::setStored(StoredData value)
{
    m_stored = std::move(value);
    m_store.save(m_stored);
    emit changed();
}

void Model::update(const std::function<void(StoredData &)> &change)
{
    change(m_stored);
    m_store.save(m_stored);
    emit changed();
}

} // namespace zaz
