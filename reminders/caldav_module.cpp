#include "reminders/caldav_module.h"

#include "platform/loadable_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace zaz {

QString calDavModulePath(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + QStringLiteral("/../lib/zaz/modules/caldav.so"));
}

namespace {

CalDavBackendLookup notLoaded(const QString &why)
{
    return {nullptr, QStringLiteral("CalDAVを使うための部品を読み込めませんでした（%1）").arg(why)};
}

} // namespace

CalDavBackendLookup loadCalDavModule(const QString &path)
{
    // Looked at first: the loader would wait on a FIFO and crash on a file cut short.
    if (const QString unloadable = unloadableLibraryReason(path); !unloadable.isEmpty())
        return notLoaded(QStringLiteral("「%1」: %2").arg(QDir::toNativeSeparators(path), unloadable));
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
    return notLoaded(why);
}

CalDavBackendLookup programCalDavModule()
{
    static const CalDavBackendLookup loaded =
        loadCalDavModule(calDavModulePath(QCoreApplication::applicationDirPath()));
    return loaded;
}

} // namespace zaz
