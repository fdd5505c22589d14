#pragma once

#include <QString>
#include <QUrl>

namespace zaz {

// A CalDAV account as the user gave it. The password is not part of it: it lives in the
// keychain and is handed to the store on its own.
struct CalDavAccount {
    // The server's address as typed: "https://host", "host/path" or a full collection URL.
    QString address;
    QString userName;
    // The collection new reminders go into; empty until the user has chosen one.
    QUrl collection;

    // The address as a URL: https unless a scheme is given (plain http for a loopback
    // address, a server on this computer), a path of at least "/". Invalid
    // when the text is no address, or names plain http on a host that is not a loopback
    // address (credentials never travel in the clear over a network).
    static QUrl normalisedAddress(const QString &typed);
    QUrl url() const { return normalisedAddress(address); }
    // The host name for status texts; empty when the address is not usable.
    QString host() const { return url().host(); }
};

} // namespace zaz
