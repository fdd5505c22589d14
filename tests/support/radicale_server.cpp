/*
 * Sets Radicale up for CalDavTestServer: the constructor writes a one-line htpasswd file of
 * userName:password into the server's folder, and command() builds the command line that points at
 * it.
 */
#include "tests/support/radicale_server.h"

#include "tests/support/files.h"

namespace zaz {

RadicaleServer::RadicaleServer()
{
    // Stored as plain text to match the --auth-htpasswd-encryption plain option that command()
    // passes.
    writeAll(m_folder.filePath(QStringLiteral("users")), (userName + u':' + password + u'\n').toUtf8());
}

QUrl RadicaleServer::home() const
{
    // The trailing slash makes the user's collection resolve as a folder beneath the server
    // address, so paths resolved against home() stay inside it.
    return address().resolved(QUrl(userName + u'/'));
}

QStringList RadicaleServer::command(quint16 port, const QString &storage) const
{
    // Debian's interpreter, which has Radicale's modules; the empty --config ignores the
    // system's configuration, which lets anybody in.
    return {QStringLiteral("/usr/bin/python3"), QStringLiteral("-m"), QStringLiteral("radicale"),
        QStringLiteral("--config"), QString(), QStringLiteral("--server-hosts"),
        QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--auth-type"), QStringLiteral("htpasswd"),
        QStringLiteral("--auth-htpasswd-filename"), m_folder.filePath(QStringLiteral("users")),
        QStringLiteral("--auth-htpasswd-encryption"), QStringLiteral("plain"),
        QStringLiteral("--storage-filesystem-folder"), storage, QStringLiteral("--logging-level"),
        QStringLiteral("error")};
}

} // namespace zaz
