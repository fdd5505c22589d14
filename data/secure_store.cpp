#include "data/secure_store.h"

#include "base/app_identity.h"
#include "data/sealed_box.h"
#include "platform/keychain.h"
#include "platform/keychain_factory.h"
#include "platform/regular_file.h"
#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace zaz {

namespace {

const QString keyMissingMessage = QStringLiteral("保存データの暗号鍵がキーチェーンにありません。");
const QString cannotDecryptMessage =
    QStringLiteral("保存データを復号できません。元のファイルを保護するため保存を停止しました。");
const QString saveFailedMessage = QStringLiteral("保存に失敗しました。元のデータを保護するため保存を停止しました。");
const QString noPlaceMessage =
    QStringLiteral("ホームフォルダーがわからないため、保存データの置き場所がありません。保存を停止しました。");
const QString cannotLockMessage = QStringLiteral("保存データをロックできないため保存を停止しました。");

QString cannotReadKeychainMessage(int status)
{
    return QStringLiteral("キーチェーンを読み取れません（%1）。").arg(status);
}

const QString keychainSilentMessage = QStringLiteral("キーチェーンが応答しません。応答があり次第保存します。");

QString cannotStoreKeyMessage(int status)
{
    return QStringLiteral("暗号鍵を保存できません（%1）。").arg(status);
}

QString wrongKeySizeMessage(qsizetype size)
{
    return QStringLiteral("キーチェーンの暗号鍵が %1 バイトではありません（%2 バイト）。").arg(DataKey::size).arg(size);
}

QString inUseMessage(const QString &holder)
{
    return QStringLiteral("保存データは別のプログラム（%1）が使用中です。データを守るため保存を停止しました。")
        .arg(holder.isEmpty() ? QStringLiteral("?") : holder);
}

// A message followed, on its own line, by the reason when there is one.
QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + u'\n' + reason;
}

// Lock files hold a short name; more is not read.
constexpr qsizetype maxHolderSize = 256;

// The status reported when the secure random source gives no bytes for a new key.
constexpr int noRandomStatus = -1;

// How this process names itself in the writer lock, for the messages of others.
QString writerName()
{
    const QString program =
        QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
    return QStringLiteral("%1 (process %2)").arg(program).arg(QCoreApplication::applicationPid());
}

std::optional<QString> underHome(const std::optional<QString> &base, const QString &rest)
{
    if (!base)
        return std::nullopt;
    return *base + u'/' + QLatin1StringView(appID) + rest;
}

} // namespace

SecureStore::SecureStore(std::unique_ptr<Keychain> keychain, QString file, StoreAccess access, QObject *parent)
    : QObject(parent), m_keychain(std::move(keychain)), m_file(std::move(file)), m_access(access)
{
    if (m_access == StoreAccess::ReadWrite && !m_file.isEmpty())
        zaz::makePrivateFolders(QFileInfo(m_file).absolutePath());
    if (m_keychain) {
        m_keychain->setLateAnswerHandler([store = QPointer(this)] {
            if (store && store->m_loadWaitingForKeychain)
                std::exchange(store->m_loadWaitingForKeychain, nullptr)();
            if (store && store->m_waitingForKeychain && !store->m_saving)
                store->save(*std::exchange(store->m_waitingForKeychain, std::nullopt));
        });
    }
}

SecureStore::~SecureStore() = default;

SecureStore &SecureStore::shared()
{
    static const std::unique_ptr<SecureStore> store = openDefault(StoreAccess::ReadWrite);
    return *store;
}

std::unique_ptr<SecureStore> SecureStore::openDefault(StoreAccess access)
{
    const std::optional<QString> file = defaultFile();
    const std::optional<QString> keys = defaultKeychainFolder();
    if (!file || !keys)
        return std::make_unique<SecureStore>(nullptr, QString(), access);
    return std::make_unique<SecureStore>(createKeychain(*keys), *file, access);
}

std::optional<QString> SecureStore::defaultFile()
{
    return underHome(zaz::dataHome(), QStringLiteral("/personal-data.bin"));
}

std::optional<QString> SecureStore::defaultKeychainFolder()
{
    return underHome(zaz::configHome(), QString());
}

QString SecureStore::service()
{
    return QLatin1StringView(appID) + QStringLiteral(".storage");
}

QString SecureStore::account()
{
    return QStringLiteral("gwyvz-ovku-vgb");
}

std::optional<FileRead> SecureStore::readFile()
{
    if (m_file.isEmpty()) {
        lockSaving(noPlaceMessage);
        return std::nullopt;
    }
    // Under the lock, what is read is the latest state: no other writer can replace it.
    // Without it (another process writes), the data is still shown but never saved.
    if (m_access == StoreAccess::ReadWrite)
        claimWriting();

    // Anything but a missing file is a failure, never an empty answer.
    FileRead read = readRegularFile(m_file, sealed_box::maxBoxSize);
    if (read.outcome == FileRead::Outcome::Missing)
        return std::nullopt;
    return read;
}

StoredData SecureStore::open(FileRead read, const Keychain::Result &found)
{
    std::optional<StoredData> data;
    if (read.outcome == FileRead::Outcome::Ok) {
        if (std::optional<DataKey> key = fileKey(found)) {
            // Opened where it was read: the text is decoded from there once, into the records.
            if (const std::optional<QByteArray> json = sealed_box::open(*key, std::move(read.bytes)))
                data = decodeStoredData(*json);
            if (data)
                m_fileKey = key;
        }
    }
    if (data)
        return std::move(*data);

    m_saveLocked = true;
    if (!m_errorMessage)
        report(withReason(cannotDecryptMessage, read.error));
    return {};
}

StoredData SecureStore::load()
{
    std::optional<FileRead> read = readFile();
    if (!read)
        return {};
    // A file that could not be read needs no key.
    const Keychain::Result found =
        read->outcome == FileRead::Outcome::Ok ? m_keychain->read(service(), account()) : Keychain::Result{};
    return open(std::move(*read), found);
}

void SecureStore::loadLater(QObject *receiver, std::function<void(StoredData)> done)
{
    std::optional<FileRead> read = readFile();
    if (!read || read->outcome != FileRead::Outcome::Ok) {
        QMetaObject::invokeMethod(
            receiver,
            [this, done = std::move(done), read = std::move(read)]() mutable {
                done(read ? open(std::move(*read), {}) : StoredData{});
            },
            Qt::QueuedConnection);
        return;
    }
    m_waitingForKey = true;
    m_keychain->readLater(service(), account(), receiver,
        [this, receiver, done = std::move(done), read = std::move(*read)](const Keychain::Result &found) mutable {
            if (found.outcome != Keychain::Outcome::NoAnswer) {
                m_waitingForKey = false;
                done(open(std::move(read), found));
                return;
            }
            // Silence is no answer: the key is asked for again when the service speaks.
            m_loadWaitingForKeychain = [this, receiver, done = std::move(done)]() mutable {
                loadLater(receiver, std::move(done));
            };
        });
}

bool SecureStore::claimWriting()
{
    if (m_writerLock)
        return true;
    if (m_saveLocked)
        return false;
    zaz::LockAttempt attempt = zaz::ExclusiveLock::tryAcquire(lockFile(), writerName());
    switch (attempt.outcome) {
    case zaz::LockAttempt::Outcome::Acquired:
        m_writerLock = std::move(attempt.lock);
        removeLeftoverTemporaryFiles(m_file);
        return true;
    case zaz::LockAttempt::Outcome::Busy:
        m_otherWriter = attempt.holder;
        lockSaving(inUseMessage(attempt.holder));
        return false;
    case zaz::LockAttempt::Outcome::Failed:
        break;
    }
    lockSaving(withReason(cannotLockMessage, attempt.error));
    return false;
}

QString SecureStore::lockFile() const
{
    const QFileInfo file(m_file);
    return file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".lock");
}

bool SecureStore::stillHoldsWriterLock()
{
    if (m_writerLock->heldAt(lockFile()))
        return true;
    // Removed or replaced: whoever made the new one may be writing already.
    const FileRead holder = zaz::readRegularFile(lockFile(), maxHolderSize);
    m_otherWriter = QString::fromUtf8(holder.bytes).trimmed();
    lockSaving(inUseMessage(*m_otherWriter));
    return false;
}

void SecureStore::save(const StoredData &data)
{
    if (m_saveLocked || m_access == StoreAccess::ReadOnly || !claimWriting())
        return;
    // Loading may wait for the user to unlock the keychain; a save must not hold up the
    // interface that long.
    m_keychain->setAnswerWait(m_saveAnswerWait);
    m_waitingForKeychain.reset();
    m_pending = data;
    if (m_saving)
        return;
    m_saving = true;
    while (m_pending && !m_saveLocked) {
        const StoredData next = std::move(*m_pending);
        m_pending.reset();
        write(next);
    }
    m_pending.reset();
    m_saving = false;
}

void SecureStore::write(const StoredData &data)
{
    const std::optional<DataKey> key = this->key();
    if (!key) {
        // Already reported; saving stays open so the next change tries again, or the
        // keychain's late answer.
        m_waitingForKeychain = data;
        return;
    }

    std::optional<QByteArray> json = encodeStoredData(data);
    if (!json)
        return failWrite(QStringLiteral("データを JSON に変換できません。"));
    if (json->size() > sealed_box::maxPlaintextSize)
        return failWrite(QStringLiteral("データが上限の %1 バイトを超えています。").arg(sealed_box::maxPlaintextSize));
    const std::optional<QByteArray> box = sealed_box::seal(*key, std::move(*json));
    if (!box)
        return failWrite(QStringLiteral("データを暗号化できません。"));
    if (!stillHoldsWriterLock())
        return;
    QString error;
    if (!writeFileAtomically(m_file, *box, m_sync, &error))
        return failWrite(error);
    m_fileKey = key;
}

void SecureStore::failWrite(const QString &description)
{
    lockSaving(saveFailedMessage + u'\n' + description);
}

void SecureStore::lockSaving(const QString &message)
{
    m_saveLocked = true;
    report(message);
}

std::optional<DataKey> SecureStore::fileKey(const Keychain::Result &found)
{
    switch (found.outcome) {
    case Keychain::Outcome::Ok:
        if (std::optional<DataKey> key = DataKey::fromBytes(found.secret))
            return key;
        report(wrongKeySizeMessage(found.secret.size()));
        return std::nullopt;
    case Keychain::Outcome::NotFound:
        report(keyMissingMessage);
        return std::nullopt;
    case Keychain::Outcome::NoAnswer:
    case Keychain::Outcome::Failed:
        break;
    }
    report(withReason(cannotReadKeychainMessage(found.status), found.detail));
    return std::nullopt;
}

std::optional<DataKey> SecureStore::key()
{
    const Keychain::Result found = m_keychain->read(service(), account());
    switch (found.outcome) {
    case Keychain::Outcome::Ok:
    case Keychain::Outcome::Failed:
        return fileKey(found);
    case Keychain::Outcome::NotFound:
        // A locked keyring answers "not found" for a key that exists, so a new key is made
        // only when no file could need the old one. The key that opened the file in this
        // run is put back rather than replaced.
        if (m_fileKey)
            return addToKeychain(*m_fileKey);
        if (QFileInfo::exists(m_file)) {
            lockSaving(keyMissingMessage);
            return std::nullopt;
        }
        if (std::optional<DataKey> fresh = DataKey::generate())
            return addToKeychain(*fresh);
        report(cannotStoreKeyMessage(noRandomStatus));
        return std::nullopt;
    case Keychain::Outcome::NoAnswer:
        // The key that opened the file in this run was in the keychain then: silence is no
        // sign that it is gone.
        if (m_fileKey)
            return m_fileKey;
        report(keychainSilentMessage);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DataKey> SecureStore::addToKeychain(const DataKey &key)
{
    const Keychain::Result added = m_keychain->add(service(), account(), key.bytes());
    if (added.outcome == Keychain::Outcome::Ok)
        return key;
    if (added.outcome == Keychain::Outcome::NoAnswer) {
        report(keychainSilentMessage);
        return std::nullopt;
    }
    report(withReason(cannotStoreKeyMessage(added.status), added.detail));
    return std::nullopt;
}

void SecureStore::report(const QString &message)
{
    m_errorMessage = message;
    QMetaObject::invokeMethod(
        this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
}

} // namespace zaz
