/*
 * Paints the companion's pixel-art frames and menu-bar faces from text stamps. Each stamp
 * character is looked up in palette(); '.' and any other unlisted character paint nothing, leaving
 * whatever earlier layers drew. A Recipe names a frame and lists its layers back to front, and
 * helpers such as standing and holding build those lists by joining body, arm, head and face
 * stamps. frames() paints each recipe onto its own canvas in recipe order, while menuFaces()
 * paints the rimmed face and then its features onto a faceSize square.
 */
#include "tools/companion-art/companion_frames.h"

#include <map>

namespace zaz {

namespace {

// Text art placed with its top-left pixel at (x, y); "." is transparent.
struct Stamp {
    // Canvas column of the stamp's first character; y is the canvas row of its first text row,
    // before any layer's dy is added.
    int x;
    int y;
    // Raw-string rows separated by line breaks. Rows may differ in length, because each character
    // is placed by its own column.
    std::string_view rows;
};

const std::map<char, RGB> &palette()
{
    // Built once on the first call and shared by every draw.
    static const std::map<char, RGB> colours = {
        {'o', {34, 26, 44}},    // outline
        {'h', {44, 38, 58}},    // hair in shadow
        {'H', {64, 56, 82}},    // hair
        {'L', {104, 94, 134}},  // shine on the hair
        {'s', {252, 226, 212}}, // skin
        {'S', {236, 196, 184}}, // skin in shadow
        {'p', {244, 166, 170}}, // cheeks
        {'e', {34, 26, 44}},    // eyes
        {'i', {92, 88, 170}},   // iris
        {'j', {140, 132, 214}}, // iris, lit
        {'w', {255, 255, 255}}, // catch light
        {'m', {150, 70, 90}},   // mouth
        {'r', {220, 110, 130}}, // tongue
        {'c', {190, 164, 226}}, // hoodie
        {'C', {156, 128, 208}}, // hoodie in shadow, hem and hood
        {'d', {118, 94, 180}},  // cuffs
        {'t', {250, 246, 250}}, // drawstrings
        {'T', {206, 196, 220}}, // drawstring ends
        {'g', {86, 76, 108}},   // tights
        {'G', {64, 56, 84}},    // tights in shadow
        {'k', {56, 46, 70}},    // shoes
        {'K', {112, 100, 136}}, // shine on the shoes
        {'z', {120, 96, 200}},  // hair clip
        {'x', {250, 214, 120}}, // hair clip centre, sparkles
        {'X', {200, 150, 70}},  // sparkle centre
        {'b', {196, 140, 92}},  // cookie
        {'B', {150, 100, 60}},  // chocolate chips
        {'y', {246, 242, 234}}, // rice
        {'n', {40, 60, 50}},    // seaweed
        {'Z', {240, 234, 255}}, // sleep letters
        {'R', {236, 230, 248}}, // light rim of the menu-bar faces
    };
    return colours;
}

// The head's 21 rows cover canvas rows 1 to 21, so the body stamp at row 22 starts directly
// beneath it.
const Stamp head{1, 1, R"(
........oooooooooo........
.....oooHHHHHHHHHHooo.....
....oHHHHHHHHHHHHHHHHo....
...oHHHHLLLLLLLLLLHHHHo...
..oHHHLLHHHHHHHHHHLLHHHo..
.oHHHLHHHHHHHHHHHHHHLHHHo.
.oHHHHHHHHHHHHHHHHHHHHHHo.
ohHHHHHHHHHHHHHHHHHHHHHHho
ohHHHHHHHHHHHHHHHHHHHHHHho
ohHHHHoHHHHHooHHHHHoHHHHho
ohHHHosoHHHossoHHHosoHHHho
ohHHossSoHossssoHoSssoHHho
ohHossssSossssssoSssssoHho
ohhossssssssssssssssssohho
ohhossssssssssssssssssohho
ohhossssssssssssssssssohho
ohhossssssssssssssssssohho
.ohhossssssssssssssssohho.
.ohhhossssssssssssssohhho.
..oohhoossssssssssoohhoo..
....oooooooooooooooooo....
)"};

const Stamp body{6, 22, R"(
.ooCCCtCCtCCCoo.
occcccTccTccccCo
occcccTccTccccCo
occcccccccccccCo
occcccccccccccCo
occcccccccccccCo
occcccccccccccCo
occcccccccccccCo
oCCCCCCCCCCCCCCo
oCCCCCCCCCCCCCCo
oooooooooooooooo
..oggGo..oGggo..
..oggGo..oGggo..
.oKkkkkookkkkKo.
.okkkkkookkkkko.
.oooooooooooooo.
)"};

const Stamp armLeftDown{2, 22, R"(
...oo.
..occo
.occco
.occco
occcco
occcCo
occcCo
oddddo
osssso
oosSoo
..oo..
)"};

const Stamp armRightDown{20, 22, R"(
.oo...
occo..
occco.
occco.
occcco
oCccco
oCccco
oddddo
osssso
ooSsoo
..oo..
)"};

// In its recipe this arm is drawn after the head, so its rows cover part of the head's right side.
const Stamp armWave{16, 8, R"(
.......oooo.
......osssso
......osssso
......oossoo
......odddo.
.....occcco.
.....occcco.
....occcco..
....occcco..
...occcco...
...occcco...
..occcco....
..occcco....
.occcco.....
occcco......
occco.......
)"};

const Stamp armWaveOut{16, 7, R"(
........oooo.
.......osssso
.......osssso
.......oossoo
.......odddo.
......occcco.
......occcco.
.....occcco..
.....occcco..
....occcco...
....occcco...
...occcco....
..occcco.....
.occcco......
occcco.......
occco........
oco..........
)"};

// These replace both hanging arms: cheering draws only this stamp with the body.
const Stamp fistsUp{0, 18, R"(
..oooo................oooo..
.osssso..............osssso.
.osssso..............osssso.
.oosSoo..............ooSsoo.
..odddo..............odddo..
..occco..............occco..
..occco..............occco..
...occo..............occo...
...ooo................ooo...
)"};

const Stamp armsHolding{0, 22, R"(
.....oo..............oo.....
....occo............occo....
...occco............occco...
...occco............occco...
...occcooo........oooccco...
...occdddo........odddcco...
....ooooo..........ooooo....
)"};

const Stamp handsHolding{0, 25, R"(
.........ooo....ooo.........
........ossso..ossso........
........ossso..ossso........
.........ooo....ooo.........
)"};

// Every eye stamp covers the same 14 × 4 block at (7, 13). Rows of 's' repaint skin over that
// block, while '.' leaves the head's own pixels showing.
const Stamp eyesOpen{7, 13, R"(
ooo........ooo
ewe........ewe
eee........eee
iji........iji
)"};

const Stamp eyesBlink{7, 13, R"(
sss........sss
sss........sss
ooo........ooo
sss........sss
)"};

const Stamp eyesHappy{7, 13, R"(
sss........sss
.o..........o.
o.o........o.o
sss........sss
)"};

const Stamp eyesSleepy{7, 13, R"(
sss........sss
ooo........ooo
eee........eee
iji........iji
)"};

const Stamp eyesClosed{7, 13, R"(
sss........sss
sss........sss
o.o........o.o
.o..........o.
)"};

const Stamp eyesSquint{7, 13, R"(
sss........sss
oo..........oo
..o........o..
oo..........oo
)"};

// The mouth stamps sit at different corners but all fall inside the head's skin. mouthFlat, a
// single row two wide, is offset by one column and one row so that it stays centred under the
// four-wide ones.
const Stamp mouthSmile{12, 18, R"(
m..m
.mm.
)"};

const Stamp mouthOpen{12, 18, R"(
mmmm
.rr.
)"};

const Stamp mouthO{12, 18, R"(
.mm.
mrrm
.mm.
)"};

const Stamp mouthFlat{13, 19, R"(
mm
)"};

const Stamp mouthChew{12, 19, R"(
mmmm
)"};

const Stamp blush{5, 17, R"(
pp..............pp
)"};

const Stamp hairClip{19, 6, R"(
.z.
zxz
.z.
)"};

const Stamp cookie{10, 21, R"(
..oooo..
.obbBbo.
obBbbbBo
obbbBbbo
.obbbbo.
..oooo..
)"};

const Stamp cookieBitten{10, 21, R"(
..oo....
.obbo.o.
obBbbobo
obbbBbbo
.obbbbo.
..oooo..
)"};

const Stamp riceBall{10, 20, R"(
...oo...
..oyyo..
.oyyyyo.
.oyyyyo.
oyyyyyyo
oynnnnyo
oonnnnoo
)"};

const Stamp riceBallBitten{10, 22, R"(
.oo..oo.
.oyooyo.
oyyyyyyo
oynnnnyo
oonnnnoo
)"};

const Stamp sleepZSmall{22, 3, R"(
jjjj
..j.
.j..
jjjj
)"};

const Stamp sleepZBig{23, 0, R"(
jjjjj
...j.
..j..
.j...
jjjjj
)"};

const Stamp sparkles{1, 1, R"(
.x........................
xXx.......................
.x........................
........................x.
.......................xXx
........................x.
)"};

// Drawn at (0, 0) on the face canvas; its 18 × 18 size matches what the tests expect of the 1×
// menu face.
const Stamp menuFace{0, 0, R"(
....RRRRRRRRRR....
..RRooooooooooRR..
.RooHHHHHHHHHHooR.
.RoHHHLLLLLLHHHoR.
RoHHLLHHHHHHLLHHoR
RoHHHHHHHHHHHHHHoR
RoHHHHHHHHHHHHHHoR
RoHHHHoHHHHoHHHHoR
RohHHosoooosoHHhoR
RohHossssssssoHhoR
RohossssssssssohoR
RohossssssssssohoR
RohossssssssssohoR
RohossssssssssohoR
.RohHossssssoHhoR.
.RRoohoooooohooRR.
..RRRooooooooRRR..
....RRRRRRRRRR....
)"};

// Face features use their own coordinates on the small face, not the frame's.
const Stamp faceEyesOpen{4, 9, R"(
ooo....ooo
ewe....ewe
iji....iji
)"};

const Stamp faceEyesHappy{4, 10, R"(
.o......o.
o.o....o.o
)"};

const Stamp faceEyesClosed{4, 10, R"(
o.o....o.o
.o......o.
)"};

const Stamp faceMouthSmile{7, 13, R"(
m..m
.mm.
)"};

const Stamp faceMouthOpen{7, 13, R"(
mmmm
.rr.
)"};

const Stamp faceMouthSmall{8, 14, R"(
mm
)"};

const Stamp faceBlush{3, 12, R"(
p..........p
)"};

const Stamp faceBlushWide{3, 12, R"(
pp........pp
)"};

// One layer of a frame: a stamp moved down by dy (negative: up).
struct Layer {
    // Points at one of the file-scope stamps above; the layer never owns it.
    const Stamp *stamp;
    int dy = 0;
};

struct Recipe {
    std::string_view name;
    std::vector<Layer> layers; // back to front
};

// Walks the stamp's text line by line, painting each palette character at (x + column, y + dy +
// row). For example, mouthFlat's "mm" at (13, 19) drawn with dy 1 sets (13, 20) and (14, 20).
void draw(PixelCanvas &canvas, const Stamp &stamp, int dy)
{
    const auto &colours = palette();
    int row = 0;
    std::string_view rest = stamp.rows;
    while (!rest.empty()) {
        // On the last piece find returns npos, so substr takes the rest of the string as the line
        // and rest is emptied, which ends the loop.
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty())
            continue; // the line break that opens a raw string
        for (std::size_t col = 0; col < line.size(); ++col) {
            const auto colour = colours.find(line[col]);
            if (colour != colours.end())
                canvas.set(stamp.x + static_cast<int>(col), stamp.y + dy + row, colour->second);
        }
        // Only the lines actually drawn advance the row, so the opening empty line does not push
        // the stamp down by one.
        ++row;
    }
}

// The head with a face; `nod` lowers it by one pixel.
std::vector<Layer> headWith(const Stamp &eyes, const Stamp &mouth, int nod = 0)
{
    // Every face part shares the head's nod so the features move with it; the body and arms stay
    // where they are.
    return {{&head, nod}, {&eyes, nod}, {&mouth, nod}, {&blush, nod}, {&hairClip, nod}};
}

// Concatenates the parts in the order given, keeping back-to-front order across them.
std::vector<Layer> join(std::initializer_list<std::vector<Layer>> parts)
{
    std::vector<Layer> out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A whole frame moved by dy: the hop and the cheer lift the figure off its feet.
std::vector<Layer> lifted(std::vector<Layer> layers, int dy)
{
    // Adds to each layer's own dy, so a head nodded by 1 and then lifted by −1 ends at dy 0.
    for (Layer &layer : layers)
        layer.dy += dy;
    return layers;
}

// Standing with the arms down.
std::vector<Layer> standing(const Stamp &eyes, const Stamp &mouth, int nod = 0)
{
    // The arms are drawn after the body, so where their columns overlap the body's edge, the arm
    // pixels show.
    return join({{{&body}, {&armLeftDown}, {&armRightDown}}, headWith(eyes, mouth, nod)});
}

// Both hands hold a snack in front of the chest; `raise` lifts it towards the mouth.
std::vector<Layer> holding(const Stamp &eyes, const Stamp &mouth, const Stamp &snack, int raise)
{
    // Snack and hands share raise, and the hands come last, so they stay on the snack and in front
    // of it whether it is lifted or not.
    return join({{{&body}, {&armsHolding}}, headWith(eyes, mouth), {{&snack, raise}, {&handsHolding, raise}}});
}

// One arm raised in front of the head, the other down.
std::vector<Layer> waving(const Stamp &arm)
{
    // The raised arm comes after the head, so it is painted in front of the face.
    return join({{{&body}, {&armLeftDown}}, headWith(eyesHappy, mouthOpen), {{&arm}}});
}

// Fists up by the cheeks, lifted a pixel: "let's go".
std::vector<Layer> cheering()
{
    // Lifting by −1 moves the head's top row from canvas row 1 to row 0.
    return lifted(join({{{&body}}, headWith(eyesHappy, mouthOpen), {{&fistsUp}}}), -1);
}

const std::vector<Recipe> &recipes()
{
    // Built once. Its order is the order frames() returns, and each name becomes frames/<name>.png
    // in the writer. In hop only the figure is lifted; the sparkles are joined afterwards and keep
    // their own place.
    static const std::vector<Recipe> all = {
        {"idle", standing(eyesOpen, mouthSmile)},
        {"blink", standing(eyesBlink, mouthSmile)},
        {"happy", standing(eyesHappy, mouthOpen)},
        {"hop", join({lifted(standing(eyesHappy, mouthOpen), -1), {{&sparkles}}})},
        {"nod", standing(eyesHappy, mouthSmile, 1)},
        {"sleepy", standing(eyesSleepy, mouthFlat)},
        {"doze", standing(eyesClosed, mouthFlat, 1)},
        {"doze-z1", join({standing(eyesClosed, mouthFlat, 1), {{&sleepZSmall}}})},
        {"doze-z2", join({standing(eyesClosed, mouthO, 1), {{&sleepZBig}}})},
        {"yawn", standing(eyesSquint, mouthO)},
        {"cheer", cheering()},
        {"wave-1", waving(armWave)},
        {"wave-2", waving(armWaveOut)},
        {"cookie-hold", holding(eyesOpen, mouthOpen, cookie, 0)},
        {"cookie-bite", holding(eyesSquint, mouthChew, cookieBitten, -1)},
        {"cookie-chew", holding(eyesHappy, mouthFlat, cookieBitten, 0)},
        {"cookie-munch", holding(eyesHappy, mouthChew, cookieBitten, 0)},
        {"riceball-hold", holding(eyesOpen, mouthOpen, riceBall, 0)},
        {"riceball-bite", holding(eyesSquint, mouthChew, riceBallBitten, -1)},
        {"riceball-chew", holding(eyesHappy, mouthFlat, riceBallBitten, 0)},
        {"riceball-munch", holding(eyesHappy, mouthChew, riceBallBitten, 0)},
    };
    return all;
}

} // namespace

namespace CompanionFrames {

std::vector<Picture> frames()
{
    std::vector<Picture> out;
    for (const Recipe &recipe : recipes()) {
        // A fresh canvas for each recipe, so no layer from an earlier frame carries over.
        PixelCanvas canvas(frameWidth, frameHeight);
        for (const Layer &layer : recipe.layers)
            draw(canvas, *layer.stamp, layer.dy);
        // The canvas is moved into the Picture rather than copied.
        out.push_back({recipe.name, std::move(canvas)});
    }
    return out;
}

std::vector<Picture> menuFaces()
{
    // Each face lists only the features drawn over the shared menuFace base.
    const struct {
        std::string_view name;
        std::vector<const Stamp *> features;
    } faces[] = {
        {"default", {&faceEyesOpen, &faceMouthSmile, &faceBlush}},
        {"cheerful", {&faceEyesHappy, &faceMouthOpen, &faceBlushWide}},
        {"sleepy", {&faceEyesClosed, &faceMouthSmall, &faceBlush}},
    };
    std::vector<Picture> out;
    for (const auto &face : faces) {
        PixelCanvas canvas(faceSize, faceSize);
        // The base goes first so that the features overwrite its eye and mouth area.
        draw(canvas, menuFace, 0);
        for (const Stamp *feature : face.features)
            draw(canvas, *feature, 0);
        out.push_back({face.name, std::move(canvas)});
    }
    return out;
}

} // namespace CompanionFrames

} // namespace zaz
