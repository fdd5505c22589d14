#pragma once

#include <QString>
#include <QUrl>

namespace zaz {

// Why a CalDAV server could not be used.
enum class CalDavFailureKind {
    Unauthorized,    // 401 or 403: the user name or password is not accepted
    Unreachable,     // no connection, a TLS error, or a server error (5xx)
    Timeout,         // no complete answer within the time allowed
    NotCalDav,       // the address answers, but not as a CalDAV server
    RefusedRedirect, // a redirect to plain http, too many redirects, or a loop
    Malformed,       // an answer too large or not in the form the request asks for
    UnusableAddress, // not an address, or plain http to a host that is not this computer
    OtherServer,     // a redirect or a link to another origin than the account's: never followed
                     // with the account's credentials unless the user connects there
};

struct CalDavFailure {
    CalDavFailureKind kind = CalDavFailureKind::Unreachable;
    // For the status line, in the user's words; never holds the password.
    QString reason;
    // OtherServer: where the server sent us.
    QUrl elsewhere = {};
};

} // namespace zaz
