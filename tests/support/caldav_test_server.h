#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace zaz {

// A CalDAV server of the test's own, from Debian's package: on 127.0.0.1 at a free port,
// its storage in a temporary folder, stopped by its process id.
class CalDavTestServer {
public:
    // The account's credentials; a server without accounts takes any.
    static const QString userName;
    static const QString password;

    virtual ~CalDavTestServer();

    // Starts the server (again, on the same port and storage) and waits until it answers;
    // false when it does not within a few seconds.
    bool start();
    // Stops it by its process id and waits for it to end.
    void stop();

    // "http://127.0.0.1:PORT/".
    QUrl address() const;
    // The folder the server keeps its collections in.
    QString storage() const { return m_folder.filePath(QStringLiteral("collections")); }
    // The user's home collection, where calendars are made.
    virtual QUrl home() const = 0;
    // Whether the server asks for the password (and refuses a wrong one).
    virtual bool checksPasswords() const = 0;
    // Makes a calendar `name` in the user's home for items of `component`; its URL, invalid
    // on failure.
    QUrl makeCalendar(const QString &name, const QString &displayName = {}, const QByteArray &component = "VTODO");

protected:
    CalDavTestServer() = default;
    // The program and its arguments to serve `storage` on `port`.
    virtual QStringList command(quint16 port, const QString &storage) const = 0;

    QTemporaryDir m_folder;

private:
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

} // namespace zaz
