/*
 * Works out which installed desktop entries handle a MIME type. It indexes every desktop entry
 * under the application folders by id, then reads the mimeapps.list files in priority order to
 * pick a default and to gather added and removed associations. Entries that declare the type
 * themselves are appended after that. Desktop entries are parsed only when an id is first looked
 * at, and are cached for the rest of the call, so each file is read at most once per call.
 */
#include "platform/xdg/mime_associations.h"

#include "platform/xdg/key_file.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

namespace zaz {

namespace {

// Every desktop entry by id: "kde/org.kde.App.desktop" under a folder is "kde-org.kde.App".
// The first folder that has an id hides it in the others.
QHash<QString, QString> desktopEntries(const QStringList &applicationFolders)
{
    QHash<QString, QString> entries;
    for (const QString &folder : applicationFolders) {
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (!entries.contains(id))
                entries.insert(id, path);
        }
    }
    return entries;
}

// A file without a Desktop Entry group gives empty values, so its Type is not "Application" and it
// counts as not installed; the same goes for an id with no file, which entry() maps to an empty
// KeyFile.
bool isInstalledApplication(const KeyFile &entry)
{
    const auto group = entry.value(QStringLiteral("Desktop Entry"));
    return group.value(QStringLiteral("Type")) == u"Application" && group.value(QStringLiteral("Hidden")) != u"true";
}

// Example: desktops {"gnome"} and config folders {"/home/u/.config", "/etc/xdg"} give
// /home/u/.config/gnome-mimeapps.list, then /home/u/.config/mimeapps.list, then
// /etc/xdg/gnome-mimeapps.list, then /etc/xdg/mimeapps.list, and after those the same pair for
// each application folder.
QStringList mimeappsLists(const MimeFolders &folders)
{
    QStringList lists;
    for (const QStringList &places : {folders.configFolders, folders.applicationFolders}) {
        for (const QString &folder : places) {
            for (const QString &desktop : folders.desktops)
                lists << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
            lists << folder + QStringLiteral("/mimeapps.list");
        }
    }
    return lists;
}

} // namespace

MimeFolders MimeFolders::ofThisSession()
{
    MimeFolders folders;
    folders.configFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders.applicationFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        folders.desktops << desktop.toLower();
    return folders;
}

QStringList mimeHandlers(const QString &mimeType, const MimeFolders &folders)
{
    const QHash<QString, QString> entries = desktopEntries(folders.applicationFolders);
    QHash<QString, KeyFile> parsed;
    // Ids absent from the index are cached as an empty KeyFile, so a later lookup of the same id
    // does not search the index again.
    const auto entry = [&](const QString &id) -> const KeyFile & {
        auto known = parsed.find(id);
        if (known == parsed.end())
            known = parsed.insert(id, entries.contains(id) ? readKeyFile(entries.value(id)) : KeyFile());
        return *known;
    };
    const auto installed = [&](const QString &id) { return isInstalledApplication(entry(id)); };

    QString chosen;
    QStringList handlers;
    QSet<QString> removed;
    // Each list adds to and removes from what the lists after it say: read the most
    // important first, and let a removal there hide the associations that follow.
    for (const QString &list : mimeappsLists(folders)) {
        const KeyFile associations = readKeyFile(list);
        // Only the first installed id across all lists becomes the default; a default naming an
        // entry that is not installed falls through to the next id, then to the next list.
        if (chosen.isEmpty()) {
            for (const QString &id :
                listValue(associations.value(QStringLiteral("Default Applications")).value(mimeType))) {
                if (installed(id)) {
                    chosen = id;
                    break;
                }
            }
        }
        // Removals are recorded before this list's additions, so a list that both removes and adds
        // an id does not add it; an id already added by an earlier list stays.
        for (const QString &id : listValue(associations.value(QStringLiteral("Removed Associations")).value(mimeType)))
            removed.insert(id);
        for (const QString &id : listValue(associations.value(QStringLiteral("Added Associations")).value(mimeType))) {
            if (!removed.contains(id) && installed(id) && !handlers.contains(id))
                handlers << id;
        }
    }
    // Sorted ids keep the order of declared handlers the same from call to call, whatever order
    // the hash holds them in.
    QStringList ids = entries.keys();
    ids.sort();
    for (const QString &id : std::as_const(ids)) {
        if (removed.contains(id) || handlers.contains(id) || !installed(id))
            continue;
        const QString declared = entry(id).value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType"));
        if (listValue(declared).contains(mimeType))
            handlers << id;
    }
    // The default is moved to the front even when it is also among the added or declared handlers,
    // so it appears only once.
    if (!chosen.isEmpty()) {
        handlers.removeAll(chosen);
        handlers.prepend(chosen);
    }
    return handlers;
}

} // namespace zaz
