#include "platform/xdg/xdg_login_start.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/user_folders.h"
#include "platform/xdg/key_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace zaz {

namespace {

// Far more than any real entry; an autostart entry is a few hundred bytes.
constexpr qsizetype largestEntry = 64 * 1024;
const QString entryGroup = QStringLiteral("Desktop Entry");

// Whether the session starts what the entry names: not when it is hidden, nor when
// GNOME's own switch is off.
bool starts(const QByteArray &entry)
{
    const KeyFile keys = parseKeyFile(entry);
    if (!keys.contains(entryGroup))
        return false;
    const QHash<QString, QString> &group = keys[entryGroup];
    return group.value(QStringLiteral("Hidden")) != u"true" &&
        group.value(QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
}

QStringList configDirs()
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

} // namespace

XdgLoginStart::XdgLoginStart(QString entryName, QString programPath, QString userFolder, QStringList systemFolders)
    : m_entryName(std::move(entryName)),
      m_programPath(std::move(programPath)),
      m_userFolder(std::move(userFolder)),
      m_systemFolders(std::move(systemFolders))
{
}

XdgLoginStart::XdgLoginStart(QString entryName, QString programPath)
    : XdgLoginStart(std::move(entryName), std::move(programPath), configHome().value_or(QString()), configDirs())
{
}

QString XdgLoginStart::userEntry() const
{
    return m_userFolder.isEmpty() ? QString() : m_userFolder + QStringLiteral("/autostart/") + m_entryName;
}

QString XdgLoginStart::systemEntry() const
{
    for (const QString &folder : m_systemFolders) {
        const QString path = folder + QStringLiteral("/autostart/") + m_entryName;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

bool XdgLoginStart::enabled() const
{
    // The user's entry, when there is one, is the only one the session reads; one that
    // cannot be read starts nothing.
    const FileRead user = userEntry().isEmpty() ? FileRead{FileRead::Outcome::Missing, {}, {}}
                                                : readRegularFile(userEntry(), largestEntry);
    if (user.outcome != FileRead::Outcome::Missing)
        return user.outcome == FileRead::Outcome::Ok && starts(user.bytes);
    const QString system = systemEntry();
    if (system.isEmpty())
        return false;
    const FileRead read = readRegularFile(system, largestEntry);
    return read.outcome == FileRead::Outcome::Ok && starts(read.bytes);
}

bool XdgLoginStart::setEnabled(bool on, QString *error)
{
    if (userEntry().isEmpty()) {
        if (error)
            *error = QStringLiteral("ホームフォルダがありません");
        return false;
    }
    const FileRead user = readRegularFile(userEntry(), largestEntry);
    const QString system = systemEntry();
    const FileRead systemRead =
        system.isEmpty() ? FileRead{FileRead::Outcome::Missing, {}, {}} : readRegularFile(system, largestEntry);
    const bool systemStarts = systemRead.outcome == FileRead::Outcome::Ok && starts(systemRead.bytes);

    if (on && systemStarts) {
        // The system's entry starts the program once the user's stops hiding it.
        if (user.outcome == FileRead::Outcome::Missing || QFile::remove(userEntry()))
            return true;
        if (error)
            *error = QFile(userEntry()).errorString();
        return false;
    }
    // The user's own entry keeps what else it says; else the system's is copied, as the
    // desktops' session settings do; else one is made for this program.
    QByteArray entry;
    if (user.outcome == FileRead::Outcome::Ok && parseKeyFile(user.bytes).contains(entryGroup))
        entry = user.bytes;
    else if (systemRead.outcome == FileRead::Outcome::Ok && parseKeyFile(systemRead.bytes).contains(entryGroup))
        entry = systemRead.bytes;
    else
        entry = "[Desktop Entry]\nType=Application\nName=zaz Assistant\nExec=" + execArgument(m_programPath).toUtf8() +
            "\nTerminal=false\n";
    entry = withKey(entry, "Hidden", on ? "false" : "true");
    if (on)
        entry = withKey(entry, "X-GNOME-Autostart-enabled", "true");
    return write(entry, error);
}

bool XdgLoginStart::write(const QByteArray &entry, QString *error) const
{
    QString reason;
    const QString folder = m_userFolder + QStringLiteral("/autostart");
    // A link in the entry's place (a dotfile manager's, say) leads to a file that is not
    // ours: it is replaced by an entry of our own rather than written through.
    if (makePrivateFolders(folder, &reason) &&
        writeFileAtomically(userEntry(), entry, FileSync::ToDisk, &reason, LinkAtPath::Replace))
        return true;
    if (error)
        *error = reason;
    return false;
}

QByteArray XdgLoginStart::withKey(const QByteArray &entry, const QByteArray &key, const QByteArray &value)
{
    const QByteArray line = key + '=' + value;
    QList<QByteArray> lines = entry.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype header = -1;
    bool inGroup = false;
    for (qsizetype index = 0; index < lines.size();) {
        const QByteArray trimmed = lines[index].trimmed();
        if (trimmed.startsWith('[')) {
            inGroup = trimmed == "[Desktop Entry]";
            if (inGroup && header < 0)
                header = index;
        } else if (inGroup) {
            const qsizetype equals = trimmed.indexOf('=');
            if (equals > 0 && trimmed.left(equals).trimmed() == key) {
                lines.removeAt(index);
                continue;
            }
        }
        ++index;
    }
    if (header < 0) {
        lines.prepend("[Desktop Entry]");
        header = 0;
    }
    lines.insert(header + 1, line);
    return lines.join('\n') + '\n';
}

QString XdgLoginStart::execArgument(const QString &path)
{
    // Reserved characters need the argument quoted; inside quotes ", `, $ and \ are escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (!std::any_of(path.cbegin(), path.cend(), [](QChar c) { return reserved.contains(c); }))
        return QString(path).replace(u'%', QStringLiteral("%%"));
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // A field code's % is doubled, in quotes too; and the whole line's escapes make each
    // backslash two.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

} // namespace zaz
