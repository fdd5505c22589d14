#pragma once

#include "atomic_file.h"
#include "data_key.h"
#include "stored_data.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Keychain;

// Keeps the one StoredData value in a single file sealed with AES-256-GCM under a random
// key that lives in the user's keychain. A file that cannot be read is never overwritten:
// a failed load, or a failed write, locks saving for the rest of the run. Failures are
// reported through `failed`, always from the event loop after the current action.
class SecureStore : public QObject {
    Q_OBJECT

public:
    // Takes the keychain that holds the key and the data file; creates the file's folder
    // (mode 0700). A folder that cannot be made shows up later as a failed save.
    SecureStore(std::unique_ptr<Keychain> keychain, QString file, QObject *parent = nullptr);
    ~SecureStore() override;

    // The process-wide store on the user's data file and keychain, made on first use.
    static SecureStore &shared();
    // "personal-data.bin" in the per-user application data folder named by appID.
    static QString defaultFile();
    // Where a key file lives when no keychain service exists: the per-user configuration
    // folder named by appID, never beside the data file.
    static QString defaultKeychainFolder();
    // The keychain item of the key.
    static QString service();
    static QString account();

    // The stored value; a fresh StoredData when there is no file or it cannot be read
    // (which locks saving). Never fails.
    StoredData load();
    // Seals and writes the whole value, or does nothing while saving is locked.
    void save(const StoredData &data);

    QString file() const { return m_file; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool saveLocked() const { return m_saveLocked; }
    // Whether writes are flushed to the disk (the default); off only for measurements.
    void setFileSync(FileSync sync) { m_sync = sync; }

signals:
    // The storage failure notification, carrying the message the user should see.
    void failed(const QString &message);

private:
    std::optional<DataKey> key(bool createIfMissing);
    std::optional<DataKey> addToKeychain(const DataKey &key);
    void write(const StoredData &data);
    void failWrite(const QString &description);
    void report(const QString &message);

    std::unique_ptr<Keychain> m_keychain;
    QString m_file;
    FileSync m_sync = FileSync::ToDisk;
    std::optional<QString> m_errorMessage;
    bool m_saveLocked = false;
    // The key that opened or wrote the file on disk in this run.
    std::optional<DataKey> m_fileKey;
    // A keychain lookup may run the event loop, and with it a timer that saves again;
    // such a save only leaves its value here for the save in progress to write next.
    bool m_saving = false;
    std::optional<StoredData> m_pending;
};
