#pragma once

#include "stored_data.h"

#include <functional>

class SecureStore;

// The in-memory holder of the personal data. It loads the value once and writes the
// whole value back through the store after every change: one change, one full save.
class Model {
public:
    explicit Model(SecureStore &store);

    // The process-wide model on SecureStore::shared(), made (and loaded) on first use.
    static Model &shared();

    const StoredData &stored() const { return m_stored; }
    void setStored(StoredData value);
    // Applies `change` to the value in place, then saves it.
    void update(const std::function<void(StoredData &)> &change);

private:
    SecureStore &m_store;
    StoredData m_stored;
};
