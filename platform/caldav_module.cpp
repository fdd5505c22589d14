#include "platform/caldav_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace zaz {

QString calDavModulePath(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + QStringLiteral("/../lib/zaz/caldav.so"));
}

CalDavBackendLookup loadCalDavModule()
{
    static const CalDavBackendLookup loaded = [] {
        QLibrary module(calDavModulePath(QCoreApplication::applicationDirPath()));
        // Every symbol bound now: a module that does not fit the program fails here, with a
        // reason, and not later in the middle of a call.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto entry = reinterpret_cast<CalDavModuleEntry>(module.resolve(calDavModuleEntryName));
        CalDavBackend *backend = entry ? entry() : nullptr;
        if (!backend)
            return CalDavBackendLookup{nullptr,
                QStringLiteral("CalDAVを使うための部品を読み込めませんでした（%1）").arg(module.errorString())};
        return CalDavBackendLookup{backend, {}};
    }();
    return loaded;
}

} // namespace zaz
