#include "platform/xdg/key_file.h"

#include <QFile>

namespace zaz {

KeyFile readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read whole, at most the size no real desktop file comes near: these files are read by
    // the hundred, and a read per line costs more than the parsing.
    constexpr qint64 largestFile = 1024 * 1024;
    return parseKeyFile(file.read(largestFile));
}

KeyFile parseKeyFile(const QByteArray &bytes)
{
    KeyFile groups;
    QString group;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !group.isEmpty())
            groups[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString &value)
{
    return value.split(u';', Qt::SkipEmptyParts);
}

} // namespace zaz
