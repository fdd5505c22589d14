#include "secure_store.h"

#include "base/app_identity.h"
#include "platform/keychain.h"
#include "platform/keychain_factory.h"
#include "sealed_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

const QString keyMissingMessage = QStringLiteral("保存データの暗号鍵がキーチェーンにありません。");
const QString cannotDecryptMessage =
    QStringLiteral("保存データを復号できません。元のファイルを保護するため保存を停止しました。");
const QString saveFailedMessage = QStringLiteral("保存に失敗しました。元のデータを保護するため保存を停止しました。");

QString cannotReadKeychainMessage(int status)
{
    return QStringLiteral("キーチェーンを読み取れません（%1）。").arg(status);
}

QString cannotStoreKeyMessage(int status)
{
    return QStringLiteral("暗号鍵を保存できません（%1）。").arg(status);
}

// The status reported when the secure random source gives no bytes for a new key.
constexpr int noRandomStatus = -1;

} // namespace

SecureStore::SecureStore(std::unique_ptr<Keychain> keychain, QString file, QObject *parent)
    : QObject(parent), m_keychain(std::move(keychain)), m_file(std::move(file))
{
    const QString folder = QFileInfo(m_file).absolutePath();
    if (QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

SecureStore::~SecureStore() = default;

SecureStore &SecureStore::shared()
{
    static SecureStore store(createKeychain(defaultKeychainFolder()), defaultFile());
    return store;
}

QString SecureStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + QLatin1StringView(appID) +
        QStringLiteral("/personal-data.bin");
}

QString SecureStore::defaultKeychainFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + QLatin1StringView(appID);
}

QString SecureStore::service()
{
    return QLatin1StringView(appID) + QStringLiteral(".storage");
}

QString SecureStore::account()
{
    return QStringLiteral("gwyvz-ovku-vgb");
}

StoredData SecureStore::load()
{
    if (!QFileInfo::exists(m_file))
        return {};

    std::optional<StoredData> data;
    QFile file(m_file);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray box = file.readAll();
        if (file.error() == QFileDevice::NoError) {
            if (std::optional<DataKey> key = this->key(false)) {
                if (const std::optional<QByteArray> json = sealed_box::open(*key, box))
                    data = decodeStoredData(*json);
                if (data)
                    m_fileKey = key;
            }
        }
    }
    if (data)
        return std::move(*data);

    m_saveLocked = true;
    if (!m_errorMessage)
        report(cannotDecryptMessage);
    return {};
}

void SecureStore::save(const StoredData &data)
{
    if (m_saveLocked)
        return;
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
    const std::optional<DataKey> key = this->key(true);
    if (!key)
        return; // already reported; saving stays open so the next change tries again

    const std::optional<QByteArray> json = encodeStoredData(data);
    if (!json)
        return failWrite(QStringLiteral("データを JSON に変換できません。"));
    const std::optional<QByteArray> box = sealed_box::seal(*key, *json);
    if (!box)
        return failWrite(QStringLiteral("データを暗号化できません。"));
    QString error;
    if (!writeFileAtomically(m_file, *box, m_sync, &error))
        return failWrite(error);
    m_fileKey = key;
}

void SecureStore::failWrite(const QString &description)
{
    m_saveLocked = true;
    report(saveFailedMessage + u'\n' + description);
}

std::optional<DataKey> SecureStore::key(bool createIfMissing)
{
    const Keychain::Result found = m_keychain->read(service(), account());
    switch (found.outcome) {
    case Keychain::Outcome::Ok:
        if (std::optional<DataKey> key = DataKey::fromBytes(found.secret))
            return key;
        break; // an item without a usable key counts as a failed read
    case Keychain::Outcome::NotFound:
        if (!createIfMissing) {
            report(keyMissingMessage);
            return std::nullopt;
        }
        // A locked keyring answers "not found" for a key that exists, so a new key is made
        // only when no file could need the old one. The key that opened the file in this
        // run is put back rather than replaced.
        if (m_fileKey)
            return addToKeychain(*m_fileKey);
        if (QFileInfo::exists(m_file)) {
            m_saveLocked = true;
            report(keyMissingMessage);
            return std::nullopt;
        }
        if (std::optional<DataKey> fresh = DataKey::generate())
            return addToKeychain(*fresh);
        report(cannotStoreKeyMessage(noRandomStatus));
        return std::nullopt;
    case Keychain::Outcome::Failed:
        break;
    }
    report(cannotReadKeychainMessage(found.status));
    return std::nullopt;
}

std::optional<DataKey> SecureStore::addToKeychain(const DataKey &key)
{
    const Keychain::Result added = m_keychain->add(service(), account(), key.bytes());
    if (added.outcome == Keychain::Outcome::Ok)
        return key;
    report(cannotStoreKeyMessage(added.status));
    return std::nullopt;
}

void SecureStore::report(const QString &message)
{
    m_errorMessage = message;
    QMetaObject::invokeMethod(
        this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
}
