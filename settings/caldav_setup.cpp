/*
 * Runs the setup of a reminders account on a CalDAV server. connectAccount checks the typed
 * address and user name and uses the typed password or reads the stored one from the keychain. It
 * then calls the injected discover function. found picks a collection and saves the password in
 * the keychain, and only after that writes the account to the settings. Every asynchronous reply
 * captures m_attempt when it is started and does nothing if connectAccount or removeAccount has
 * increased it since, so only the newest attempt changes state. setStatus records each outcome and
 * emits changed.
 */
#include "settings/caldav_setup.h"

#include "platform/keychain_worker.h"
#include "platform/settings_store.h"
#include "reminders/reminders_store_factory.h"

#include <algorithm>

namespace zaz {

namespace {

QString keychainReason(const Keychain::Result &result)
{
    // A detail string from the keychain wins. Otherwise the message names a missing answer or
    // gives the numeric status.
    if (!result.detail.isEmpty())
        return result.detail;
    return result.outcome == Keychain::Outcome::NoAnswer ? QStringLiteral("キーチェーンが応答しません")
                                                         : QStringLiteral("エラー %1").arg(result.status);
}

CalDavAccount accountOf(const QString &address, const QString &userName)
{
    // The address is trimmed, the user name is kept as given, and no collection is set.
    return {address.trimmed(), userName, {}};
}

// What the status line says when the server could not be used.
QString failureStatus(const CalDavAccount &account, const CalDavFailure &failure)
{
    const QString host = account.host();
    QString status = failure.reason.isEmpty()
        ? QStringLiteral("『%1』に接続できませんでした").arg(host)
        : QStringLiteral("『%1』に接続できませんでした：%2").arg(host, failure.reason);
    // An address typed without a scheme is taken as https (plain http only for this
    // computer); a server that speaks plain http then looks unreachable, so say which it was.
    const bool connectionFailed =
        failure.kind == CalDavFailureKind::Unreachable || failure.kind == CalDavFailureKind::Timeout;
    // The hint appears only for Unreachable or Timeout, with no "://" in the typed address and an
    // https URL.
    if (connectionFailed && !account.address.contains(QStringLiteral("://")) &&
        account.url().scheme() == QStringLiteral("https"))
        status += QStringLiteral("（https:// で試しました）");
    return status;
}

} // namespace

// The display name is kept under its own key, beside the collection URL.
const QString CalDavSetup::collectionNameKey = QStringLiteral("caldavCollectionName");

CalDavSetup::CalDavSetup(SettingsStore &settings, KeychainWorker &keychain, Discover discover, QObject *parent)
    : QObject(parent), m_settings(settings), m_keychain(keychain), m_discover(std::move(discover))
{
}

QString CalDavSetup::addressProblem(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("サーバーのアドレスを入力してください");
    // An address that normalises to a valid URL is accepted, and an empty string means no problem.
    if (CalDavAccount::normalisedAddress(text).isValid())
        return {};
    // Parsed as typed, only to recognise a plain http address with a host and give it its own
    // message.
    const QUrl plain(text);
    // Credentials and reminders never cross a network in the clear.
    if (plain.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 && !plain.host().isEmpty())
        return QStringLiteral(
            "http:// で接続できるのはこのコンピューター上のサーバーだけです。https:// のアドレスを入力してください");
    return QStringLiteral("「%1」はサーバーのアドレスとして使えません").arg(text);
}

QString CalDavSetup::address() const
{
    return configuredCalDavAccount(m_settings).address;
}

QString CalDavSetup::userName() const
{
    return configuredCalDavAccount(m_settings).userName;
}

bool CalDavSetup::hasAccount() const
{
    return hasCalDavAccount(m_settings);
}

QUrl CalDavSetup::chosenCollection() const
{
    return configuredCalDavAccount(m_settings).collection;
}

QString CalDavSetup::chosenCollectionName() const
{
    // The stored display name comes first.
    if (const QString name = m_settings.readString(collectionNameKey); !name.isEmpty())
        return name;
    const QUrl collection = chosenCollection();
    const QStringList parts = collection.path().split(u'/', Qt::SkipEmptyParts);
    // Otherwise the last non-empty path segment is used, so a path ending in "/tasks/" yields
    // "tasks". A URL with no segments is shown whole.
    return parts.isEmpty() ? collection.toString() : parts.last();
}

bool CalDavSetup::connectAccount(const QString &address, const QString &userName, const QString &password)
{
    // The counter goes up before any check, so replies still pending from an earlier attempt are
    // ignored even when this one fails validation.
    ++m_attempt;
    m_busy = false;
    if (const QString problem = addressProblem(address); !problem.isEmpty()) {
        setStatus(problem, true);
        return false;
    }
    if (userName.isEmpty()) {
        setStatus(QStringLiteral("ユーザー名を入力してください"), true);
        return false;
    }
    m_busy = true;
    // The address is trimmed once here and then passed on to discovery and to the settings.
    const CalDavAccount account = accountOf(address, userName);
    setStatus(QStringLiteral("『%1』に接続しています…").arg(account.host()), false);
    if (!password.isEmpty()) {
        discover(account.address, userName, password);
        return true;
    }
    // Left empty: the password already kept for this account, if there is one.
    m_keychain.read(calDavPasswordService(), calDavPasswordAccount(account), this,
        [this, attempt = m_attempt, account](const Keychain::Result &result) {
            // A newer connect or a removal since this read makes the reply stale.
            if (attempt != m_attempt)
                return;
            // The stored secret is read as UTF-8, matching the toUtf8 used when it was saved.
            if (result.outcome == Keychain::Outcome::Ok) {
                discover(account.address, account.userName, QString::fromUtf8(result.secret));
                return;
            }
            m_busy = false;
            if (result.outcome == Keychain::Outcome::NotFound)
                setStatus(QStringLiteral("パスワードを入力してください"), true);
            else
                setStatus(QStringLiteral("キーチェーンからパスワードを読み込めませんでした（%1）")
                              .arg(keychainReason(result)),
                    true);
        });
    // True means an attempt has started, not that it has succeeded. The outcome arrives through
    // the status.
    return true;
}

void CalDavSetup::discover(const QString &address, const QString &userName, const QString &password)
{
    // The attempt is captured here as well. When called from the keychain reply, that reply has
    // already matched m_attempt, so the value is unchanged.
    m_discover(address, userName, password,
        [this, attempt = m_attempt, address, userName, password](CalDavDiscoveryResult result) {
            if (attempt != m_attempt)
                return;
            if (const auto *failure = std::get_if<CalDavFailure>(&result)) {
                m_busy = false;
                // A redirect to a valid URL stores nothing and sends no password there. It emits
                // moveProposed and asks the user to connect again.
                if (failure->kind == CalDavFailureKind::OtherServer && failure->elsewhere.isValid()) {
                    // Nothing goes there, the password least, until the user connects to it.
                    const QString elsewhere = failure->elsewhere.toString();
                    emit moveProposed(elsewhere);
                    setStatus(QStringLiteral("『%1』に移動するよう求められました（%2）。このアドレスで接続するには、"
                                             "もう一度「接続」を押してください")
                                  .arg(failure->elsewhere.host(), elsewhere),
                        true);
                    return;
                }
                setStatus(failureStatus(accountOf(address, userName), *failure), true);
                return;
            }
            // Any result that is not a failure holds the collection list.
            found(address, userName, password, std::get<QList<CalDavCollection>>(std::move(result)));
        });
}

void CalDavSetup::found(
    const QString &address, const QString &userName, const QString &password, QList<CalDavCollection> found)
{
    const CalDavAccount account = accountOf(address, userName);
    if (found.isEmpty()) {
        m_busy = false;
        setStatus(QStringLiteral("『%1』にはToDoを入れられるカレンダーがありません").arg(account.host()), true);
        return;
    }
    // The collection chosen before stays chosen when the server still has it.
    const CalDavAccount before = configuredCalDavAccount(m_settings);
    // Two accounts count as the same when their keychain account names match.
    const bool sameAccount = calDavPasswordAccount(before) == calDavPasswordAccount(account);
    // A previous choice is kept only for the same account, and only if the server still lists that
    // URL. Otherwise the first collection is chosen.
    const auto kept = std::find_if(found.cbegin(), found.cend(),
        [&](const CalDavCollection &collection) { return sameAccount && collection.url == before.collection; });
    const CalDavCollection collection = kept != found.cend() ? *kept : found.first();

    // The password is saved before anything is stored. If saving fails, the settings and
    // m_collections stay as they were.
    m_keychain.add(calDavPasswordService(), calDavPasswordAccount(account), password.toUtf8(), this,
        [this, attempt = m_attempt, account, before, sameAccount, collection, found](const Keychain::Result &added) {
            if (attempt != m_attempt)
                return;
            m_busy = false;
            if (added.outcome != Keychain::Outcome::Ok) {
                setStatus(
                    QStringLiteral("パスワードをキーチェーンに保存できませんでした（%1）").arg(keychainReason(added)),
                    true);
                return;
            }
            m_collections = found;
            store(account.address, account.userName, collection);
            // Settings that did not reach the file still name the account this one was to
            // replace, and the next start uses it: its password stays.
            if (!m_settings.keepsValues()) {
                setStatus(QStringLiteral("『%1』に接続しましたが、設定ファイルに保存できませんでした。"
                                         "このアカウントは次に起動するまでのあいだだけ使われます")
                              .arg(account.host()),
                    true);
                return;
            }
            setStatus(QStringLiteral("『%1』に接続しました。新しいリマインダーの追加先を選べます").arg(account.host()),
                false);
            // The password of the account this one replaces is of no more use.
            if (!sameAccount && before.url().isValid() && !before.userName.isEmpty())
                m_keychain.remove(calDavPasswordService(), calDavPasswordAccount(before), this,
                    [this](const Keychain::Result &removed) {
                        if (removed.outcome != Keychain::Outcome::Ok)
                            setStatus(QStringLiteral(
                                          "以前のアカウントのパスワードをキーチェーンから削除できませんでした（%1）")
                                          .arg(keychainReason(removed)),
                                true);
                    });
        });
}

void CalDavSetup::store(const QString &address, const QString &userName, const CalDavCollection &collection)
{
    // The place is switched to CalDav only after the address, user and collection are written.
    // accountChanged then announces the result.
    m_settings.setValue(calDavAddressKey, address);
    m_settings.setValue(calDavUserKey, userName);
    storeChoice(collection);
    setRemindersPlace(m_settings, RemindersPlace::CalDav);
    emit accountChanged();
}

void CalDavSetup::storeChoice(const CalDavCollection &collection)
{
    // The fully encoded form is stored so it parses back to the URL that chosenCollection compares
    // against.
    m_settings.setValue(calDavCollectionKey, collection.url.toString(QUrl::FullyEncoded));
    m_settings.setValue(collectionNameKey, collection.displayName);
}

void CalDavSetup::chooseCollection(int index)
{
    // Out-of-range indexes and re-choosing the current collection do nothing and emit nothing.
    if (index < 0 || index >= m_collections.size() || m_collections.at(index).url == chosenCollection())
        return;
    storeChoice(m_collections.at(index));
    emit changed();
    // accountChanged is emitted only when reminders are on the server. Otherwise the choice is
    // simply remembered.
    if (configuredRemindersPlace(m_settings) == RemindersPlace::CalDav)
        emit accountChanged();
}

void CalDavSetup::removeAccount()
{
    // This cancels any connect still waiting for a keychain or server reply.
    ++m_attempt;
    m_busy = false;
    const CalDavAccount account = configuredCalDavAccount(m_settings);
    const bool onServer = configuredRemindersPlace(m_settings) == RemindersPlace::CalDav;
    for (const QString &key : {calDavAddressKey, calDavUserKey, calDavCollectionKey, collectionNameKey})
        m_settings.setValue(key, QString());
    m_collections.clear();
    if (onServer) {
        // When reminders were on the server, they move back to this computer.
        setRemindersPlace(m_settings, RemindersPlace::ThisComputer);
        emit accountChanged();
    }
    setStatus(QStringLiteral("アカウントを削除しました"), false);
    // An incomplete account has no keychain entry to remove.
    if (!account.url().isValid() || account.userName.isEmpty())
        return;
    m_keychain.remove(
        calDavPasswordService(), calDavPasswordAccount(account), this, [this](const Keychain::Result &removed) {
            if (removed.outcome != Keychain::Outcome::Ok)
                setStatus(QStringLiteral("パスワードをキーチェーンから削除できませんでした（%1）")
                              .arg(keychainReason(removed)),
                    true);
        });
}

void CalDavSetup::setStatus(const QString &status, bool problem)
{
    m_status = status;
    m_statusIsProblem = problem;
    // Every status change, problem or not, is announced through changed.
    emit changed();
}

} // namespace zaz
