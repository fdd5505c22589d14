// Puts a CalDAV account's password into the user's keychain under the item the program
// reads it from, as the settings window does once the server has accepted it, for runs
// that set an account up without the window:
//   keychain_probe ADDRESS USER < password
#include "data/secure_store.h"
#include "platform/keychain_factory.h"
#include "reminders/reminders_store_factory.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<QString> folder = zaz::SecureStore::defaultKeychainFolder();
    if (arguments.size() != 3 || !folder) {
        std::fprintf(stderr, "usage: keychain_probe ADDRESS USER < password (with a home folder)\n");
        return 2;
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    // The line break a shell adds is not part of it.
    const QByteArray password = input.readAll().trimmed();
    const zaz::CalDavAccount account{arguments.at(1), arguments.at(2), {}};
    const zaz::Keychain::Result added =
        zaz::createKeychain(*folder)->add(zaz::calDavPasswordService(), zaz::calDavPasswordAccount(account), password);
    if (added.outcome != zaz::Keychain::Outcome::Ok) {
        std::fprintf(stderr, "keychain_probe: not stored (%d) %s\n", added.status, qPrintable(added.detail));
        return 1;
    }
    return 0;
}
