#pragma once

#include <QString>

#include <optional>

namespace zaz {

// Writes the companion's resources under `root` (created when missing):
// data/animations-v1.9.json, frames/<name>.png, assets/ruvove-mascot.png and
// assets/menubar/face-<name>.png with their @2x twins. Returns an error text on failure.
std::optional<QString> writeCompanionArt(const QString &root);

} // namespace zaz
