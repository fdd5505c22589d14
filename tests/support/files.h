#pragma once

#include <QByteArray>
#include <QString>

namespace zaz {

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString &path);
// Replaces the file with `bytes`, making its folder first; false when any step fails.
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace zaz
