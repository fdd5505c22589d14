/*
 * Picks the keychain back-end for a configuration folder and wraps it so that the choice is
 * written down. readRecord reads the recorded choice, and KeyFileKeychain::holdsItems checks for
 * existing key-file items. The system service is probed only when it could still win.
 * chooseKeychainBackend settles the choice, and RecordingKeychain writes it after the first
 * successful add.
 */
#include "platform/keychain_factory.h"

#include "keychain/key_file/key_file_keychain.h"
#ifdef Q_OS_MACOS
#include "keychain/qtkeychain/system_keychain.h"
#else
#include "keychain/desktop_keychain.h"
#endif
#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/user_folders.h"

namespace zaz {

namespace {

#ifdef Q_OS_MACOS
std::unique_ptr<Keychain> createSystemKeychain(bool *reachable)
{
    *reachable = SystemKeychain::serviceReachable();
    return std::make_unique<SystemKeychain>();
}
#else
std::unique_ptr<Keychain> createSystemKeychain(bool *reachable)
{
    return createDesktopKeychain(reachable);
}
#endif

const char systemName[] = "system";
const char keyFileName[] = "key-file";

QString recordPath(const QString &folder)
{
    return folder + QStringLiteral("/keychain-backend");
}

QString keyFileFolder(const QString &folder)
{
    return folder + QStringLiteral("/keys");
}

std::optional<KeychainBackend> readRecord(const QString &folder)
{
    // At most 64 bytes are read, and surrounding whitespace is trimmed. Any other content counts
    // as no record, so the choice is made afresh.
    const FileRead record = readRegularFile(recordPath(folder), 64);
    const QByteArray name = record.bytes.trimmed();
    if (name == systemName)
        return KeychainBackend::System;
    if (name == keyFileName)
        return KeychainBackend::KeyFile;
    return std::nullopt;
}

// Passes every call to the chosen back-end and writes down which one it is as soon as it
// has stored a key, so that later runs never look for that key anywhere else.
class RecordingKeychain : public Keychain {
public:
    RecordingKeychain(std::unique_ptr<Keychain> backend, KeychainBackend kind, QString folder)
        : m_backend(std::move(backend)), m_kind(kind), m_folder(std::move(folder))
    {
    }

    Result read(const QString &service, const QString &account) override { return m_backend->read(service, account); }
    Result remove(const QString &service, const QString &account) override
    {
        return m_backend->remove(service, account);
    }
    void setAnswerWait(std::chrono::milliseconds wait) override { m_backend->setAnswerWait(wait); }
    void setLateAnswerHandler(std::function<void()> handler) override
    {
        m_backend->setLateAnswerHandler(std::move(handler));
    }
    void readLater(
        const QString &service, const QString &account, QObject *receiver, std::function<void(Result)> done) override
    {
        m_backend->readLater(service, account, receiver, std::move(done));
    }
    void abandonCalls() override { m_backend->abandonCalls(); }

    Result add(const QString &service, const QString &account, const QByteArray &secret) override
    {
        Result result = m_backend->add(service, account, secret);
        // The record is read again after every successful add and is written only when it is
        // missing or names another back-end.
        if (result.outcome == Outcome::Ok && readRecord(m_folder) != m_kind)
            record();
        return result;
    }

private:
    // Replaced in one step, never opened: whatever is found there (a FIFO, a link to a
    // file of the user's) is not ours to write into.
    void record() const
    {
        // The error from the write is dropped. The key is already stored, so the add still reports
        // its own result.
        makePrivateFolders(m_folder);
        QString error;
        writeFileAtomically(recordPath(m_folder), m_kind == KeychainBackend::System ? systemName : keyFileName,
            FileSync::ToDisk, &error, LinkAtPath::Replace);
    }

    std::unique_ptr<Keychain> m_backend;
    KeychainBackend m_kind;
    QString m_folder;
};

} // namespace

KeychainBackend chooseKeychainBackend(
    std::optional<KeychainBackend> recorded, bool keyFileHoldsItems, bool systemReachable)
{
    // A record always wins. For example, "key-file" on disk gives KeyFile even when the system
    // service is reachable.
    if (recorded)
        return *recorded;
    if (keyFileHoldsItems || !systemReachable)
        return KeychainBackend::KeyFile;
    return KeychainBackend::System;
}

std::unique_ptr<Keychain> createKeychain(const QString &folder)
{
    const std::optional<KeychainBackend> recorded = readRecord(folder);
    const bool holdsItems = KeyFileKeychain::holdsItems(keyFileFolder(folder));
    // Only look for a keychain service when the system keychain may be the one.
    bool systemReachable = false;
    // In both skipped cases chooseKeychainBackend returns KeyFile, so a null system keychain is
    // never chosen.
    std::unique_ptr<Keychain> system = recorded == KeychainBackend::KeyFile || (!recorded && holdsItems)
        ? nullptr
        : createSystemKeychain(&systemReachable);
    const KeychainBackend kind = chooseKeychainBackend(recorded, holdsItems, systemReachable);
    std::unique_ptr<Keychain> backend;
    if (kind == KeychainBackend::System)
        backend = std::move(system);
    else
        backend = std::make_unique<KeyFileKeychain>(keyFileFolder(folder));
    return std::make_unique<RecordingKeychain>(std::move(backend), kind, folder);
}

// Reachability is ignored here, and the system keychain is returned regardless.
std::unique_ptr<Keychain> createSystemKeychain()
{
    bool reachable = false;
    return createSystemKeychain(&reachable);
}

} // namespace zaz
