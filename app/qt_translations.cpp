#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zaz {

bool installQtJapanese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    // qtbase_ja covers the widgets and dialogs; the other modules' texts are not shown.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace zaz
