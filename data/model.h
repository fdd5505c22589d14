#pragma once

#include "data/stored_data.h"

#include <QObject>

#include <functional>

namespace zaz {

class SecureStore;

// The in-memory holder of the personal data. It loads the value once and writes the
// whole value back through the store after every change: one change, one full save.
// Whoever shows the data is handed the model and follows `changed`.
class Model : public QObject {
    Q_OBJECT

public:
    explicit Model(SecureStore &store);

    // The process-wide model on SecureStore::shared(), made (and loaded) on first use.
    static Model &shared();

    const StoredData &stored() const { return m_stored; }
    // Whether changes are no longer saved: the data could not be read, or a save failed.
    bool saveLocked() const;
    void setStored(StoredData value);
    // Applies `change` to the value in place, then saves it.
    void update(const std::function<void(StoredData &)> &change);

signals:
    // The value changed and its save was attempted (a failed save is reported by the store).
    void changed();

private:
    SecureStore &m_store;
    StoredData m_stored;
};

} // namespace zaz
