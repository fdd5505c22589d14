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
    enum class Loading {
        Now,   // the value is read before the constructor returns
        Later, // the program goes on while the keychain is asked for the key
    };

    explicit Model(SecureStore &store, Loading loading = Loading::Now);

    // The process-wide model on SecureStore::shared(), made on first use and loaded later.
    static Model &shared();

    // Until then the value is empty and changes are refused: what shows the data waits.
    bool isLoaded() const { return m_loaded; }
    // Whether the load waits for the keychain to answer.
    bool waitsForKeychain() const;
    const StoredData &stored() const { return m_stored; }
    // Whether changes are no longer saved: the data could not be read, or a save failed.
    bool saveLocked() const;
    // Both do nothing before the value is loaded: no save may replace a file not read yet.
    void setStored(StoredData value);
    // Applies `change` to the value in place, then saves it.
    void update(const std::function<void(StoredData &)> &change);

signals:
    // The value has been loaded (and changed()).
    void loaded();
    // The value changed and its save was attempted (a failed save is reported by the store).
    void changed();

private:
    SecureStore &m_store;
    StoredData m_stored;
    bool m_loaded = false;
};

} // namespace zaz
