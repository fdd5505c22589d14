#include "reminders/caldav_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace zaz {

QString calDavModulePath(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + QStringLiteral("/../lib/zaz/modules/caldav.so"));
}

CalDavBackendLookup loadCalDavModule(const QString &path)
{
    QLibrary module(path);
    // Every symbol bound now: a module that does not fit the program fails here, with a
    // reason, and not later in the middle of a call.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto entry = reinterpret_cast<CalDavModuleEntry>(module.resolve(calDavModuleEntryName));
    if (CalDavBackend *backend = entry ? entry() : nullptr)
        return {backend, {}};
    // A library that loads but lacks the entry point leaves no error of its own.
    const QString why = module.isLoaded()
        ? QStringLiteral("「%1」はzazのCalDAVの部品ではありません").arg(QDir::toNativeSeparators(path))
        : module.errorString();
    return {nullptr, QStringLiteral("CalDAVを使うための部品を読み込めませんでした（%1）").arg(why)};
}

CalDavBackendLookup programCalDavModule()
{
    static const CalDavBackendLookup loaded =
        loadCalDavModule(calDavModulePath(QCoreApplication::applicationDirPath()));
    return loaded;
}

} // namespace zaz
