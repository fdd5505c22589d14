#pragma once

#include "platform/keychain.h"

namespace zaz {

// Secrets as files readable only by the user (folder 0700, files 0600), one file per
// service and account. Used only where no keychain service exists. Status codes are
// errno values. An add replaces the item in one step: a reader sees the old secret or the
// new one, never a part.
class KeyFileKeychain : public Keychain {
public:
    explicit KeyFileKeychain(QString folder);

    Result read(const QString &service, const QString &account) override;
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;

    // Whether `folder` already holds any item.
    static bool holdsItems(const QString &folder);

private:
    QByteArray itemPath(const QString &service, const QString &account) const;

    QString m_folder;
};

} // namespace zaz
