#pragma once

#include "pixel/actor_pose.h"
#include "pixel/canvas_point.h"
#include "pixel/pixel_canvas.h"
#include "room/iso_palette.h"
#include "room/iso_projection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zaz {

// A place on the floor in world units (tiles).
struct FloorPoint {
    double x = 0.0;
    double y = 0.0;
};

// The mascot's room as one still pixel picture: walls with a window, a wooden floor and
// the furniture, lit for a palette, with the mascot at one of its places. Everything is
// procedural and exact: the same inputs always give the same bytes.
class IsoRoom {
public:
    // Densities below 1 count as 1; every length in the picture scales with the density.
    IsoRoom(int density, const IsoPalette &palette, std::optional<ActorPose> pose, bool blink = false);

    // Told the name of each drawing step as soon as it is done, so that a benchmark can
    // time the steps; rendering does not depend on it.
    using StepObserver = std::function<void(std::string_view step)>;

    // Paints the room into a new canvas of width() × height() and fills spots().
    PixelCanvas render(const StepObserver &afterStep = {});

    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    double floorX() const { return 9.0; }
    double floorY() const { return 7.0; }
    double wallH() const { return 4.4; }
    const IsoPalette &palette() const { return m_palette; }
    std::optional<ActorPose> pose() const { return m_pose; }
    bool blink() const { return m_blink; }
    int density() const { return m_density; }
    const IsoProjection &projection() const { return m_projection; }

    // Canvas position of each of the mascot's places (its foot point), by pose name;
    // empty until render() has run.
    std::map<std::string, CanvasPoint> &spots() { return m_spots; }
    const std::map<std::string, CanvasPoint> &spots() const { return m_spots; }

    // The mascot's places on the floor, by pose name ("idle", "desk", "sofa", "bed").
    static const std::map<std::string, FloorPoint> &tiles();

private:
    struct Light {
        double cx;
        double cy;
        double radius;
        RGB color;
        double strength;
    };
    // One box of a piece of furniture, as box() takes it.
    struct BoxPart {
        double x, y, z, w, d, h;
        RGB color;
        bool outline;
    };

    CanvasPoint point(double x, double y, double z = 0.0) const { return m_projection.point(x, y, z); }
    // A line between two projected points, both truncated to whole pixels.
    static void line(PixelCanvas &canvas, CanvasPoint a, CanvasPoint b, RGB c);

    // Walls and floor.
    void drawWalls(PixelCanvas &canvas);
    void drawFloor(PixelCanvas &canvas);
    void drawFloorEdge(PixelCanvas &canvas);

    // Furniture.
    void box(PixelCanvas &canvas, double x, double y, double z, double w, double d, double h, RGB color,
        bool outline = true, std::optional<RGB> topColor = std::nullopt);
    void boxes(PixelCanvas &canvas, std::initializer_list<BoxPart> parts);
    void shelf(PixelCanvas &canvas, double x, double y, double w, double d, double h);
    void lamp(PixelCanvas &canvas);
    void bed(PixelCanvas &canvas);
    void desk(PixelCanvas &canvas, double x, double y, double w, double d, double h);
    void chair(PixelCanvas &canvas);
    void plant(PixelCanvas &canvas, double x, double y);
    void sofa(PixelCanvas &canvas);
    void coffeeTable(PixelCanvas &canvas);

    // Window, curtains, picture and rug.
    void drawWindow(PixelCanvas &canvas);
    void curtain(PixelCanvas &canvas, double x, double w, double z0, double z1);
    void picture(PixelCanvas &canvas, double y, double z);
    void rug(PixelCanvas &canvas, double x, double y, double w, double d);

    // Light, shadow, actor and glyphs.
    void shadow(double x, double y, double w, double d, double strength);
    void daylightPatch(PixelCanvas &canvas);
    void windowLight();
    void lampLight();
    void monitorLight();
    void actor(ActorPose q, double dx, double dy);
    void sleepGlyphs(PixelCanvas &canvas);
    void zGlyph(PixelCanvas &canvas, std::int64_t x, std::int64_t y, std::int64_t size, RGB color);
    void glowLights(PixelCanvas &canvas) const;
    void publishSpots();

    std::int64_t m_width;
    std::int64_t m_height;
    IsoProjection m_projection;
    IsoPalette m_palette;
    std::map<std::string, CanvasPoint> m_spots;
    std::vector<Light> m_lights;
    std::optional<ActorPose> m_pose;
    bool m_blink;
    int m_density;
    // The canvas being painted; present only while render() runs.
    std::optional<PixelCanvas> m_pendingCanvas;
};

} // namespace zaz
