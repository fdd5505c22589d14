#pragma once

#include <QUrl>

namespace zaz::caldav {

// Whether `host` (as QUrl gives it) names this computer: localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString &host);

// Whether `a` and `b` have one origin: the same scheme, host and port (a port left out is
// the scheme's own). Credentials go only to the origin the user gave.
bool isSameOrigin(const QUrl &a, const QUrl &b);

// Whether credentials and reminders may travel to `url`: https anywhere, plain http only to
// a loopback address (a server on this computer).
bool isAllowedServerUrl(const QUrl &url);

// Whether a redirect from `from` to `to` may be followed: to an allowed address, and never
// from https down to http.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

} // namespace zaz::caldav
