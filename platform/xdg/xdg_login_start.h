#pragma once

#include "platform/login_start.h"

#include <QByteArray>
#include <QStringList>

namespace zaz {

// The freedesktop.org autostart rules: an entry in an autostart folder of the
// configuration folders starts the program, and the user's own entry
// (~/.config/autostart) of the same name overrides the system's (/etc/xdg/autostart).
// Turning it off writes the user's entry hidden, as desktops' session settings do;
// turning it on removes that entry where the system's starts the program, and otherwise
// writes one that starts this program.
class XdgLoginStart : public LoginStart {
public:
    // `entryName` is the entry's file name ("<app id>.desktop"); `userFolder` the user's
    // configuration folder (empty without a home), `systemFolders` the others in order.
    XdgLoginStart(QString entryName, QString programPath, QString userFolder, QStringList systemFolders);
    // The folders of this session: $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS.
    XdgLoginStart(QString entryName, QString programPath);

    bool enabled() const override;
    bool setEnabled(bool on, QString *error = nullptr) override;

    // `entry` with `key` set to `value` in its [Desktop Entry] group, every other line as it was.
    static QByteArray withKey(const QByteArray &entry, const QByteArray &key, const QByteArray &value);
    // A path as one argument of an Exec line, quoted where it needs to be.
    static QString execArgument(const QString &path);

private:
    QString userEntry() const;
    // The first system entry that exists; empty when none does.
    QString systemEntry() const;
    bool write(const QByteArray &entry, QString *error) const;

    QString m_entryName;
    QString m_programPath;
    QString m_userFolder;
    QStringList m_systemFolders;
};

} // namespace zaz
