#pragma once

// The mascot's artwork as text, one pixel row per line (see ruvove_sprite_art.cpp).
namespace zaz::RuvoveSpriteArt {

extern const char *const stand;
// Rows standEyeRow to standEyeRow + 5 of `stand` with the eyes closed.
extern const char *const standBlinkEyes;
inline constexpr int standEyeRow = 37; // first closed-eye row, counted from 1
extern const char *const sit;
extern const char *const standA;
// Rows standAEyeRow to standAEyeRow + 3 of `standA` with the eyes closed.
extern const char *const standBlinkAEyes;
inline constexpr int standAEyeRow = 18;
extern const char *const sitA;

} // namespace zaz::RuvoveSpriteArt
