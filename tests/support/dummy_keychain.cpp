#include "tests/support/dummy_keychain.h"

namespace zaz {

Keychain::Result DummyKeychain::read(const QString &service, const QString &account)
{
    ++reads;
    if (readFailure)
        return {Outcome::Failed, *readFailure, {}};
    const auto item = items.constFind({service, account});
    if (locked || item == items.cend())
        return {Outcome::NotFound, 1, {}};
    return {Outcome::Ok, 0, *item};
}

Keychain::Result DummyKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    ++adds;
    if (addFailure)
        return {Outcome::Failed, *addFailure, {}};
    if (locked)
        return {Outcome::Failed, lockedAddStatus, {}};
    items.insert({service, account}, secret);
    return {Outcome::Ok, 0, {}};
}

} // namespace zaz
