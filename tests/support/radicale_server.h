#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace zaz {

// A Radicale CalDAV server of the test's own: Debian's, ignoring the system's configuration,
// on 127.0.0.1 at a free port, one htpasswd user, its storage in a temporary folder.
class RadicaleServer {
public:
    static const QString userName;
    static const QString password;

    RadicaleServer();
    ~RadicaleServer();

    // Starts the server (again, on the same port and storage) and waits until it answers;
    // false when it does not within a few seconds.
    bool start();
    // Stops it by its process id and waits for it to end.
    void stop();

    // "http://127.0.0.1:PORT/".
    QUrl address() const;
    // The user's home collection.
    QUrl home() const;
    // Makes a calendar `name` in the user's home for items of `component`; its URL, invalid
    // on failure.
    QUrl makeCalendar(const QString &name, const QString &displayName = {}, const QByteArray &component = "VTODO");

private:
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

} // namespace zaz
