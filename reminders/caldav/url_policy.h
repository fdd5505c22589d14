#pragma once

#include <QUrl>

namespace zaz::caldav {

// Whether credentials and reminders may travel to `url`: https anywhere, plain http only to
// a loopback address (a server on this computer).
bool isAllowedServerUrl(const QUrl &url);

// Whether a redirect from `from` to `to` may be followed: to an allowed address, and never
// from https down to http.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

} // namespace zaz::caldav
