#pragma once

#include "pixel/rgb.h"

namespace zaz {

// The colours and light levels that make the same room day, evening or night.
struct IsoPalette {
    RGB wall;
    RGB wallDark; // trim: skirting, rail, cut ends and tops, window frame
    RGB floorA;   // floor tiles
    RGB floorB;   // kept with the presets; the scene does not read it
    RGB sky;      // top of the window's sky
    RGB skyLow;   // bottom of the window's sky
    RGB outline;
    bool lampOn = false;
    double ambient = 1.0;         // brightness of furniture, curtains and the mascot
    double lightFromWindow = 0.0; // 0: no daylight patch, no window light

    static const IsoPalette &day();
    static const IsoPalette &evening();
    static const IsoPalette &night();
};

} // namespace zaz
