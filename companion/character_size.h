#pragma once

#include <QSize>
#include <QString>

namespace zaz {

// The three sizes the user can give the companion.
enum class CharacterSize { small, standard, large };

// The character's size in points.
QSize pointSize(CharacterSize size);
// "standard" and "large" as named (the "characterSize" setting), any other text small.
CharacterSize characterSizeNamed(const QString &name);

} // namespace zaz
