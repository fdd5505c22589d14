#pragma once

namespace zaz {

// Names the application after appID ("app.zaz.assistant") so the user-defaults store
// (QSettings) lands where the platform keeps it: on macOS the defaults domain is appID
// itself, on Linux the file is ~/.config/zaz/assistant.conf. Call before any QSettings.
void setApplicationNames();

} // namespace zaz
