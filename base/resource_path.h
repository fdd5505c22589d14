#pragma once

#include <QString>

#include <optional>

namespace zaz {

// The location of `relativePath` ("data/animations-v1.9.json", "/" separating folders)
// under the program's resource folder, or nothing when no resource folder is found.
// Does not check that the file itself exists.
std::optional<QString> resource(const QString &relativePath);

// The resource folder of a program whose executable lives in `executableDir`, checked in
// this order: a macOS bundle's Contents/Resources, an installed prefix's share/zaz, then
// `buildTreeDir` (the source tree's resources/ when run from a build folder).
std::optional<QString> findResourceDirectory(const QString &executableDir, const QString &buildTreeDir);

} // namespace zaz
