/*
 * Three fixed presets, each built once on first call and returned by reference; values follow
 * IsoPalette's field order, ending with lampOn, ambient and lightFromWindow.
 */
#include "room/iso_palette.h"

namespace zaz {

const IsoPalette &IsoPalette::day()
{
    static const IsoPalette p{RGB("#efe4d2"), RGB("#d9cbb4"), RGB("#c99a6a"), RGB("#bd8d5f"), RGB("#8ec9ee"),
        RGB("#d4ebf8"), RGB("#3b2f3a"), false, 1.0, 0.35};
    return p;
}

const IsoPalette &IsoPalette::evening()
{
    static const IsoPalette p{RGB("#e7cfc2"), RGB("#d3b8ab"), RGB("#bd8b62"), RGB("#b07e57"), RGB("#f0a066"),
        RGB("#f8d69a"), RGB("#3b2c34"), true, 0.92, 0.25};
    return p;
}

const IsoPalette &IsoPalette::night()
{
    static const IsoPalette p{RGB("#4a4770"), RGB("#3c3a5e"), RGB("#5c4a44"), RGB("#52413c"), RGB("#141a3a"),
        RGB("#26305e"), RGB("#1c1826"), true, 0.55, 0.0};
    return p;
}

} // namespace zaz
