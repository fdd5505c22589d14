/*
 * Sets the room's pixel size and projection from the density, then renders by running a fixed list
 * of drawing steps into a canvas held in m_pendingCanvas only for that run, reporting each step's
 * name to an optional observer. Lights gathered during the steps are glowed onto the finished
 * canvas last, and the mascot's spots are published from it.
 */
#include "room/iso_room.h"

#include "room/room_drawing.h"

#include <algorithm>
#include <array>

namespace zaz {

using RoomDrawing::toInt;

IsoRoom::IsoRoom(int density, const IsoPalette &palette, std::optional<ActorPose> pose, bool blink)
    : m_palette(palette), m_pose(pose), m_blink(blink), m_density(std::max(density, 1))
{
    // Example: density 2 gives 828 × 642 pixels, with origin (360, 228) and half 48. The sizes are
    // 64-bit from the start so large densities do not overflow.
    m_width = std::int64_t{414} * m_density;
    m_height = std::int64_t{321} * m_density;
    m_projection = IsoProjection{180.0 * m_density, 114.0 * m_density, 24.0 * m_density};
}

// Built once; places are in floor units, turned into pixels only through the projection.
const std::map<std::string, FloorPoint> &IsoRoom::tiles()
{
    static const std::map<std::string, FloorPoint> places{
        {"idle", {5.6, 4.4}},   // standing on the rug
        {"desk", {4.9, 2.2}},   // on the desk chair
        {"sofa", {7.95, 6.25}}, // on the sofa
        {"bed", {0.72, 5.05}},  // in bed
    };
    return places;
}

void IsoRoom::line(PixelCanvas &canvas, CanvasPoint a, CanvasPoint b, RGB c)
{
    // Both ends are truncated towards zero: 3.9 becomes 3 and −0.5 becomes 0.
    canvas.line(toInt(a.x), toInt(a.y), toInt(b.x), toInt(b.y), c);
}

void IsoRoom::boxes(PixelCanvas &canvas, std::initializer_list<BoxPart> parts)
{
    // Parts are drawn in list order, so a later part covers an earlier one.
    for (const BoxPart &p : parts)
        box(canvas, p.x, p.y, p.z, p.w, p.d, p.h, p.color, p.outline);
}

PixelCanvas IsoRoom::render(const StepObserver &afterStep)
{
    // Later paint covers earlier paint and several shade callbacks read what is already
    // there, so this order is part of the picture.
    struct Step {
        const char *name;
        void (*draw)(IsoRoom &room, PixelCanvas &canvas);
    };
    // Captureless lambdas convert to function pointers, which lets the whole table be constexpr.
    static constexpr std::array<Step, 18> steps{{
        {"walls", [](IsoRoom &r, PixelCanvas &c) { r.drawWalls(c); }},
        {"floor", [](IsoRoom &r, PixelCanvas &c) { r.drawFloor(c); }},
        {"daylight", [](IsoRoom &r, PixelCanvas &c) { r.daylightPatch(c); }},
        {"floor edge", [](IsoRoom &r, PixelCanvas &c) { r.drawFloorEdge(c); }},
        {"window", [](IsoRoom &r, PixelCanvas &c) { r.drawWindow(c); }},
        {"curtains",
            [](IsoRoom &r, PixelCanvas &c) {
                r.curtain(c, 7.4, 0.55, 1.3, 4.7);
                r.curtain(c, 3.45, 0.55, 1.3, 4.7);
            }},
        {"window light", [](IsoRoom &r, PixelCanvas &) { r.windowLight(); }},
        {"bookshelf", [](IsoRoom &r, PixelCanvas &c) { r.shelf(c, 0.0, 1.0, 0.9, 2.2, 3.4); }},
        {"picture", [](IsoRoom &r, PixelCanvas &c) { r.picture(c, 0.35, 3.0); }},
        {"lamp", [](IsoRoom &r, PixelCanvas &c) { r.lamp(c); }},
        {"bed", [](IsoRoom &r, PixelCanvas &c) { r.bed(c); }},
        {"desk", [](IsoRoom &r, PixelCanvas &c) { r.desk(c, 3.4, 0.15, 2.9, 1.15, 1.5); }},
        {"chair", [](IsoRoom &r, PixelCanvas &c) { r.chair(c); }},
        {"rug", [](IsoRoom &r, PixelCanvas &c) { r.rug(c, 4.2, 3.2, 3.2, 3.0); }},
        {"standing actor", [](IsoRoom &r, PixelCanvas &) { r.actor(ActorPose::idle, 0.0, 0.0); }},
        {"plant", [](IsoRoom &r, PixelCanvas &c) { r.plant(c, 8.35, 0.55); }},
        {"sofa", [](IsoRoom &r, PixelCanvas &c) { r.sofa(c); }},
        {"coffee table", [](IsoRoom &r, PixelCanvas &c) { r.coffeeTable(c); }},
    }};
    auto done = [&](std::string_view name) {
        if (afterStep)
            afterStep(name);
    };

    // Cleared so lights from an earlier render are not glowed again.
    m_lights.clear();
    // A fresh canvas each run; "canvas" is reported as the first step.
    m_pendingCanvas.emplace(m_width, m_height);
    done("canvas");
    for (const Step &step : steps) {
        step.draw(*this, *m_pendingCanvas);
        done(step.name);
    }

    // Moved out and reset so the pending canvas exists only while the steps run; glowing works on
    // the local copy.
    PixelCanvas canvas = std::move(*m_pendingCanvas);
    m_pendingCanvas.reset();
    glowLights(canvas);
    // Fills spots(), which stays empty until a render reaches here.
    publishSpots();
    done("glow and spots");
    return canvas;
}

} // namespace zaz
