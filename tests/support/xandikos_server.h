#pragma once

#include "tests/support/caldav_test_server.h"

namespace zaz {

// Xandikos, a server of another make than Radicale: it keeps each collection in a Git
// repository, has no accounts (any credentials pass) and answers a sync from no token with
// ETags only, so that a client must ask for the items' data.
class XandikosServer : public CalDavTestServer {
public:
    QUrl home() const override;
    bool checksPasswords() const override { return false; }

protected:
    QStringList command(quint16 port, const QString &storage) const override;
};

} // namespace zaz
