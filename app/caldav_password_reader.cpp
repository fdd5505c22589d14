/*
 * Keeps what the keychain last said about the CalDAV password of one keychain item, read through
 * the keychain worker. password() starts a read only when the item differs from the last one, and
 * returns the current answer meanwhile. Each answer replaces the stored password or problem and
 * calls onAnswer only when either changed. forget() clears the item, so the next password() reads
 * again.
 */
#include "app/caldav_password_reader.h"

#include <algorithm>
#include <utility>

namespace zaz {

CalDavPasswordReader::CalDavPasswordReader(KeychainWorker &keychain, TimeSource &time, QObject *parent)
    : QObject(parent), m_keychain(keychain), m_retry(time.oneShotTimer())
{
}

CalDavPasswordReader::~CalDavPasswordReader() = default;

CalDavPassword CalDavPasswordReader::password(const QString &item)
{
    if (item != m_item) {
        m_item = item;
        m_password = {};
        m_retriesMade = 0;
        m_retry->cancel();
        read();
    }
    return m_password;
}

void CalDavPasswordReader::forget()
{
    m_item.clear();
    m_retry->cancel();
}

void CalDavPasswordReader::read()
{
    m_keychain.read(calDavPasswordService(), m_item, this, [this, item = m_item](const Keychain::Result &result) {
        // Answers for an item no longer asked about, after forget() or another item, are dropped.
        if (item != m_item)
            return;
        const CalDavPassword before = std::exchange(m_password, {});
        switch (result.outcome) {
        case Keychain::Outcome::Ok:
            m_password.password = QString::fromUtf8(result.secret);
            break;
        case Keychain::Outcome::NotFound:
            m_password.problem = QStringLiteral(
                "キーチェーンにCalDAVのパスワードがありません。設定でパスワードを入力して「接続」を押してください");
            break;
        case Keychain::Outcome::NoAnswer:
        case Keychain::Outcome::Failed:
            m_password.problem = QStringLiteral("キーチェーンからCalDAVのパスワードを読み込めませんでした（%1）")
                                     .arg(result.detail.isEmpty() ? QString::number(result.status) : result.detail);
            break;
        }
        // Only an unanswered read is retried; NotFound and Failed wait for the user.
        if (result.outcome == Keychain::Outcome::NoAnswer && m_retriesMade < retries) {
            // Pauses run 30 s, 1, 2, 4, 8 minutes, then 8 again, since 16 is capped.
            const std::chrono::milliseconds delay =
                std::min<std::chrono::milliseconds>(firstRetryDelay * (1 << m_retriesMade), longestRetryDelay);
            ++m_retriesMade;
            m_retry->start(delay, [this] { read(); });
        }
        // A question asked again that gets the same answer changes nothing.
        if (onAnswer && (m_password.password != before.password || m_password.problem != before.problem))
            onAnswer();
    });
}

} // namespace zaz
