#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zaz {

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString &path);
// Replaces the file with `bytes`, making its folder first; false when any step fails.
bool writeAll(const QString &path, const QByteArray &bytes);
// The names of the files in `folder`, hidden ones included, in name order.
QStringList filesIn(const QString &folder);

} // namespace zaz
