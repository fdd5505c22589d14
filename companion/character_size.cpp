/*
 * Maps each character size to fixed point dimensions and reads a setting's text as a size; small
 * is the fallback of both.
 */
#include "companion/character_size.h"

namespace zaz {

QSize pointSize(CharacterSize size)
{
    switch (size) {
    case CharacterSize::standard:
        return {140, 201};
    case CharacterSize::large:
        return {168, 241};
    case CharacterSize::small:
        break;
    }
    // Small, and any value outside the enum.
    return {112, 161};
}

CharacterSize characterSizeNamed(const QString &name)
{
    if (name == u"standard")
        return CharacterSize::standard;
    if (name == u"large")
        return CharacterSize::large;
    return CharacterSize::small;
}

} // namespace zaz
