#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace zaz {

// A desktop entry or mimeapps.list file: group, then key, then value. Localised keys
// ("Name[ja]") stay keys of their own; comments and blank lines are skipped.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// The file at `path`; empty when it cannot be read.
KeyFile readKeyFile(const QString &path);
// The groups and keys of a file's contents.
KeyFile parseKeyFile(const QByteArray &bytes);

// A value list: items ended (or separated) by ';'.
QStringList listValue(const QString &value);

} // namespace zaz
