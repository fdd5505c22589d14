/*
 * Answers keychain calls from an in-memory hash while acting out failures the test chooses. Each
 * call first counts itself, then checks silence, then a forced failure (reads and adds only), then
 * the locked flag, so silence wins over every other setting.
 */
#include "tests/support/dummy_keychain.h"

namespace zaz {

Keychain::Result DummyKeychain::read(const QString &service, const QString &account)
{
    ++reads;
    if (silent)
        return {Outcome::NoAnswer, 0, {}};
    if (readFailure)
        return {Outcome::Failed, *readFailure, {}};
    const auto item = items.constFind({service, account});
    // A locked store answers NotFound with status 1 instead of failing, so it looks empty to the
    // reader.
    if (locked || item == items.cend())
        return {Outcome::NotFound, 1, {}};
    return {Outcome::Ok, 0, *item};
}

Keychain::Result DummyKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    ++adds;
    if (silent)
        return {Outcome::NoAnswer, 0, {}};
    if (addFailure)
        return {Outcome::Failed, *addFailure, {}};
    if (locked)
        return {Outcome::Failed, lockedAddStatus, {}};
    items.insert({service, account}, secret);
    return {Outcome::Ok, 0, {}};
}

Keychain::Result DummyKeychain::remove(const QString &service, const QString &account)
{
    ++removals;
    if (silent)
        return {Outcome::NoAnswer, 0, {}};
    if (locked)
        return {Outcome::Failed, lockedAddStatus, {}};
    items.remove({service, account});
    return {Outcome::Ok, 0, {}};
}

void DummyKeychain::answerAtLast()
{
    // Cleared before the handler runs, so a retry made from the handler gets real answers.
    silent = false;
    if (m_lateAnswer)
        m_lateAnswer();
}

} // namespace zaz
