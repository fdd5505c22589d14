#pragma once

#include <QStringList>

namespace zaz {

// Where the desktop keeps its MIME associations (by the XDG MIME applications rules):
// mimeapps.list files in the configuration folders, then in the application folders,
// each folder before the ones it overrides.
struct MimeFolders {
    QStringList configFolders;      // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    QStringList applicationFolders; // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS
    QStringList desktops;           // $XDG_CURRENT_DESKTOP, lower case: "<desktop>-mimeapps.list" comes first

    // The folders of this session, from the environment.
    static MimeFolders ofThisSession();
};

// The installed applications (desktop entry ids) that handle `mimeType`: the default one
// first, then those added by association, then those whose desktop entry declares the
// type, without the ones whose association was removed. An entry counts as installed
// when it is an application that is not hidden.
QStringList mimeHandlers(const QString &mimeType, const MimeFolders &folders);

} // namespace zaz
