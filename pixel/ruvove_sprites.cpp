/*
 * Builds the mascot's sprites from art text and 20-colour palettes, one function-local static per
 * sprite, so each is made on its first call and shared after that. Art text is split into rows by
 * rowsOf(), and the letters in it are looked up in a palette that maps "a" to "t" to colours.
 * Blink sprites are copies of the open ones with some rows overwritten by withClosedEyes(), and
 * sleep sprites are the top rows of the blink sprites, so each of these builds the sprite it
 * depends on first. sprite() picks one of the eight from pose, blink and density.
 */
#include "pixel/ruvove_sprites.h"

#include "pixel/ruvove_sprite_art.h"

#include <array>
#include <string_view>

namespace zaz {

namespace {

using Palette = std::map<char, RGB>;

// The colours of the letters "a" (darkest, the outline) to "t", in order.
Palette palette(const std::array<RGB, 20> &colours)
{
    // Letters go up from 'a' in array order: index 0 becomes 'a' and index 19 becomes 't'. No
    // letter repeats, so emplace never meets a key that is already there.
    Palette out;
    for (std::size_t i = 0; i < colours.size(); ++i)
        out.emplace(static_cast<char>('a' + i), colours[i]);
    return out;
}

const Palette &standPalette()
{
    // Built once on the first call; C++ makes that first initialisation happen only once even when
    // threads race to it.
    static const Palette p = palette({{
        {9, 9, 8},
        {25, 24, 25},
        {39, 36, 40},
        {51, 46, 50},
        {61, 55, 61},
        {69, 62, 67},
        {79, 71, 84},
        {95, 86, 103},
        {83, 94, 144},
        {127, 111, 122},
        {108, 121, 174},
        {155, 136, 152},
        {180, 162, 170},
        {178, 148, 206},
        {195, 180, 188},
        {209, 195, 201},
        {213, 201, 207},
        {225, 214, 221},
        {247, 216, 207},
        {241, 230, 232},
    }});
    return p;
}

const Palette &sitPalette()
{
    static const Palette p = palette({{
        {10, 10, 9},
        {25, 23, 26},
        {38, 34, 39},
        {48, 43, 48},
        {60, 53, 59},
        {72, 64, 67},
        {75, 69, 97},
        {103, 88, 106},
        {115, 92, 140},
        {137, 120, 124},
        {148, 116, 165},
        {163, 149, 157},
        {175, 142, 194},
        {183, 170, 178},
        {202, 188, 195},
        {215, 202, 205},
        {226, 214, 219},
        {219, 162, 150},
        {247, 218, 209},
        {246, 236, 231},
    }});
    return p;
}

const Palette &standAPalette()
{
    static const Palette p = palette({{
        {28, 27, 27},
        {39, 36, 39},
        {49, 46, 50},
        {59, 53, 58},
        {67, 61, 67},
        {77, 69, 82},
        {78, 91, 134},
        {95, 83, 93},
        {114, 102, 115},
        {100, 115, 166},
        {136, 121, 132},
        {152, 136, 150},
        {167, 151, 168},
        {185, 167, 188},
        {195, 158, 153},
        {236, 199, 191},
        {199, 185, 193},
        {212, 200, 206},
        {247, 219, 210},
        {235, 225, 229},
    }});
    return p;
}

const Palette &sitAPalette()
{
    static const Palette p = palette({{
        {22, 21, 23},
        {36, 33, 37},
        {47, 43, 49},
        {61, 54, 60},
        {53, 59, 96},
        {73, 65, 69},
        {87, 75, 93},
        {103, 91, 117},
        {128, 118, 122},
        {129, 100, 148},
        {151, 120, 170},
        {159, 140, 143},
        {174, 151, 177},
        {213, 166, 156},
        {187, 173, 181},
        {202, 188, 195},
        {215, 202, 205},
        {224, 213, 217},
        {247, 219, 210},
        {247, 236, 230},
    }});
    return p;
}

// Splits art text into rows; blank lines (the ones around a raw string) are not rows.
std::vector<std::string> rowsOf(std::string_view art)
{
    std::vector<std::string> rows;
    while (!art.empty()) {
        // With no newline left, find gives npos, and substr(0, npos) takes the rest of the text as
        // the last line.
        const std::size_t end = art.find('\n');
        const std::string_view line = art.substr(0, end);
        // Empty lines are dropped, so "\nab\ncd\n" gives two rows, "ab" and "cd".
        if (!line.empty())
            rows.emplace_back(line);
        // The explicit npos case ends the loop; npos + 1 would wrap round to 0 and start the text
        // over.
        art = end == std::string_view::npos ? std::string_view{} : art.substr(end + 1);
    }
    return rows;
}

// `open` with the rows from `firstRow` (counted from 1) replaced by the closed-eye rows.
PixelSprite withClosedEyes(const PixelSprite &open, const char *eyes, int firstRow)
{
    PixelSprite out = open;
    // Row 37 counted from 1 is index 36, so the six stand eye rows replace indices 36 to 41. open
    // must hold at least firstRow - 1 + eyeRows.size() rows.
    const std::vector<std::string> eyeRows = rowsOf(eyes);
    for (std::size_t i = 0; i < eyeRows.size(); ++i)
        out.rows[static_cast<std::size_t>(firstRow - 1) + i] = eyeRows[i];
    return out;
}

PixelSprite topRows(const PixelSprite &sprite, std::size_t count)
{
    // Keeps the palette and the first `count` rows; `count` must not exceed the row count.
    return {{sprite.rows.begin(), sprite.rows.begin() + static_cast<std::ptrdiff_t>(count)}, sprite.palette};
}

} // namespace

namespace RuvoveSprites {

const PixelSprite &stand()
{
    static const PixelSprite s{rowsOf(RuvoveSpriteArt::stand), standPalette()};
    return s;
}

const PixelSprite &standBlink()
{
    // Calls stand() first, so the open sprite is built before its copy whenever standBlink() is
    // the first call.
    static const PixelSprite s = withClosedEyes(stand(), RuvoveSpriteArt::standBlinkEyes, RuvoveSpriteArt::standEyeRow);
    return s;
}

const PixelSprite &sit()
{
    static const PixelSprite s{rowsOf(RuvoveSpriteArt::sit), sitPalette()};
    return s;
}

const PixelSprite &sleep()
{
    // 52 rows is past the closed-eye rows 37 to 42, so the sleeping head has its eyes shut.
    static const PixelSprite s = topRows(standBlink(), 52);
    return s;
}

const PixelSprite &standA()
{
    static const PixelSprite s{rowsOf(RuvoveSpriteArt::standA), standAPalette()};
    return s;
}

const PixelSprite &standBlinkA()
{
    static const PixelSprite s =
        withClosedEyes(standA(), RuvoveSpriteArt::standBlinkAEyes, RuvoveSpriteArt::standAEyeRow);
    return s;
}

const PixelSprite &sitA()
{
    static const PixelSprite s{rowsOf(RuvoveSpriteArt::sitA), sitAPalette()};
    return s;
}

const PixelSprite &sleepA()
{
    // 26 rows takes in the closed-eye rows 18 to 21 of standBlinkA.
    static const PixelSprite s = topRows(standBlinkA(), 26);
    return s;
}

const PixelSprite &sprite(ActorPose pose, bool blink, int density)
{
    // Density 2 or more picks the detailed set; 1, 0 and negative values all pick the small A set.
    const bool detailed = density >= 2;
    switch (pose) {
    // Desk and sofa share the seated sprite, and blink is ignored for sitting and lying.
    case ActorPose::desk:
    case ActorPose::sofa:
        return detailed ? sit() : sitA();
    case ActorPose::bed:
        return detailed ? sleep() : sleepA();
    // A break rather than a return, so idle and any pose value without a case end in the standing
    // sprites below.
    case ActorPose::idle:
        break;
    }
    if (blink)
        return detailed ? standBlink() : standBlinkA();
    return detailed ? stand() : standA();
}

} // namespace RuvoveSprites

} // namespace zaz
