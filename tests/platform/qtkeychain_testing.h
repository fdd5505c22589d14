#pragma once

// QtKeychain, the library earlier versions kept the key with, as the other side of the
// keychain tests: what it wrote must be found, and it must read what is written now.

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <qt6keychain/keychain.h>

namespace zaz::testing {

// Runs a QtKeychain job to its end.
inline void runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    loop.exec();
}

// A 32-byte key with every kind of byte a text would not hold.
inline QByteArray binaryKey()
{
    QByteArray key(32, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i * 37 + 11);
    return key;
}

// Stores the secret as binary data or as text, as QtKeychain's callers could.
inline QKeychain::Error writeWithQtKeychain(
    const QString &service, const QString &account, const QByteArray &secret, bool binary)
{
    QKeychain::WritePasswordJob write(service);
    write.setKey(account);
    if (binary)
        write.setBinaryData(secret);
    else
        write.setTextData(QString::fromUtf8(secret));
    runJob(write);
    return write.error();
}

inline QByteArray readWithQtKeychain(const QString &service, const QString &account, QKeychain::Error *error)
{
    QKeychain::ReadPasswordJob read(service);
    read.setKey(account);
    runJob(read);
    *error = read.error();
    return read.binaryData();
}

} // namespace zaz::testing
