#pragma once

#include "data/data_key.h"
#include "data/stored_data.h"
#include "platform/atomic_file.h"
#include "platform/exclusive_lock.h"
#include "platform/keychain.h"
#include "platform/regular_file.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zaz {

// Whether a store may write: every process that may write the data file holds its
// writer lock, so that there is one writer at a time.
enum class StoreAccess {
    ReadOnly,  // reads only (a backup): takes no lock, never saves
    ReadWrite, // takes the writer lock when loading and keeps it while the store lives
};

// Keeps the one StoredData value in a single file sealed with AES-256-GCM under a random
// key that lives in the user's keychain. A file that cannot be read is never overwritten:
// a failed load, or a failed write, locks saving for the rest of the run. Failures are
// reported through `failed`, always from the event loop after the current action.
class SecureStore : public QObject {
    Q_OBJECT

public:
    // Takes the keychain that holds the key and the data file; a writing store creates
    // the file's folder (mode 0700). A folder that cannot be made shows up later as a
    // failure. An empty `file` means there is no place for the data: loading reports it.
    SecureStore(std::unique_ptr<Keychain> keychain, QString file, StoreAccess access = StoreAccess::ReadWrite,
        QObject *parent = nullptr);
    ~SecureStore() override;

    // The process-wide writing store on the user's data file and keychain, made on first use.
    static SecureStore &shared();
    // A store on the user's data file and keychain.
    static std::unique_ptr<SecureStore> openDefault(StoreAccess access);
    // "personal-data.bin" in the per-user application data folder named by appID;
    // nothing without a home folder.
    static std::optional<QString> defaultFile();
    // Where a key file lives when no keychain service exists: the per-user configuration
    // folder named by appID, never beside the data file; nothing without a home folder.
    static std::optional<QString> defaultKeychainFolder();
    // The keychain item of the key.
    static QString service();
    static QString account();

    // The stored value; a fresh StoredData when there is no file or it cannot be read
    // (which locks saving). A writing store first takes the writer lock, and locks saving
    // when another process has it; it then removes what killed saves left behind.
    StoredData load();
    // Loads as load() does without waiting for the keychain, which a hung service or a
    // locked keyring can keep silent for as long as it likes: `done` gets the value later,
    // from the event loop, unless `receiver` is gone by then. A keychain that gives no
    // answer is asked again once it speaks; meanwhile waitingForKey() holds.
    void loadLater(QObject *receiver, std::function<void(StoredData)> done);
    bool waitingForKey() const { return m_waitingForKey; }
    // Seals and writes the whole value, or does nothing while saving is locked. A keychain
    // that does not answer within saveAnswerWait holds up no save once the key that opened
    // the file in this run is known: the value is written under that key. Before then (no
    // file yet, so no key either) the value waits in memory for the keychain's late answer
    // or the next save; quitting first loses that first value.
    void save(const StoredData &data);

    // How long a save waits for the keychain: the interface waits that long at most.
    static constexpr std::chrono::milliseconds saveAnswerWait{1500};
    // A program that ends after its save (the data tool) has no later answer to wait for
    // and gives the keychain as long as a load does.
    void setSaveAnswerWait(std::chrono::milliseconds wait) { m_saveAnswerWait = wait; }

    QString file() const { return m_file; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool saveLocked() const { return m_saveLocked; }
    // Who held the writer lock when this store could not take it.
    const std::optional<QString> &otherWriter() const { return m_otherWriter; }
    // Whether writes are flushed to the disk (the default); off only for measurements.
    void setFileSync(FileSync sync) { m_sync = sync; }

signals:
    // The storage failure notification, carrying the message the user should see.
    void failed(const QString &message);

private:
    bool claimWriting();
    QString lockFile() const;
    bool stillHoldsWriterLock();
    // The file to load, when there is one; nothing for a store with nothing to load.
    std::optional<FileRead> readFile();
    // The value in `read`, opened with the key the keychain gave.
    StoredData open(FileRead read, const Keychain::Result &found);
    // The key the keychain gave for opening the file, or nothing with the failure reported.
    std::optional<DataKey> fileKey(const Keychain::Result &found);
    // The key to seal a save with: the keychain's, made and stored when there is none yet.
    std::optional<DataKey> key();
    std::optional<DataKey> addToKeychain(const DataKey &key);
    void write(const StoredData &data);
    void failWrite(const QString &description);
    void lockSaving(const QString &message);
    void report(const QString &message);

    std::unique_ptr<Keychain> m_keychain;
    std::chrono::milliseconds m_saveAnswerWait = saveAnswerWait;
    QString m_file;
    StoreAccess m_access;
    FileSync m_sync = FileSync::ToDisk;
    std::optional<QString> m_errorMessage;
    bool m_saveLocked = false;
    std::optional<zaz::ExclusiveLock> m_writerLock;
    std::optional<QString> m_otherWriter;
    // The key that opened or wrote the file on disk in this run.
    std::optional<DataKey> m_fileKey;
    // A keychain lookup may run the event loop, and with it a timer that saves again;
    // such a save only leaves its value here for the save in progress to write next.
    bool m_saving = false;
    std::optional<StoredData> m_pending;
    // The value of a save that waits for the keychain's late answer.
    std::optional<StoredData> m_waitingForKeychain;
    bool m_waitingForKey = false;
    // A load that asks again once the silent keychain speaks.
    std::function<void()> m_loadWaitingForKeychain;
};

} // namespace zaz
