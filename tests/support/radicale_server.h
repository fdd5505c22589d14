#pragma once

#include "tests/support/caldav_test_server.h"

namespace zaz {

// Radicale, ignoring the system's configuration, with one htpasswd user.
class RadicaleServer : public CalDavTestServer {
public:
    RadicaleServer();

    QUrl home() const override;
    bool checksPasswords() const override { return true; }

protected:
    QStringList command(quint16 port, const QString &storage) const override;
};

} // namespace zaz
