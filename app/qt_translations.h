#pragma once

class QCoreApplication;

namespace zaz {

// Loads Qt's own Japanese texts (context menus, file dialogs, standard buttons) from
// Qt's translations folder, so that they match the rest of the interface whatever the
// locale. False where they are not installed (Debian's qt6-translations-l10n); Qt's
// texts then stay English.
bool installQtJapanese(QCoreApplication &app);

} // namespace zaz
