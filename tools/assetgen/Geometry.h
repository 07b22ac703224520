#pragma once
// Shapes as signed distance fields in pixel space (x right, y down): negative inside, positive
// outside, in pixels. A region is a union of solids with holes cut out; every solid's distance
// is exact, so the region's is 1-Lipschitz, which lets the rasterizer skip whole tiles that lie
// far from any edge.
#include <string>
#include <vector>

namespace assetgen {

struct Point {
    double x = 0, y = 0;
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

// A polygon (any winding, simple or not: the even-odd rule decides inside) or a rounded box.
struct Solid {
    std::vector<Point> polygon;  // empty: the rounded box below
    double cx = 0, cy = 0, hx = 0, hy = 0, radius = 0;
    // The polygon's or box's bounds, for cheap lower bounds of the distance.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    static Solid roundedBox(const Box& box, double radius);
    static Solid fromPolygon(std::vector<Point> points);
    double distance(double x, double y) const;
    // A lower bound of |distance| outside the bounds (0 inside them).
    double boundsDistance(double x, double y) const;
};

class Region {
public:
    void add(Solid solid) { solids_.push_back(std::move(solid)); }
    void cut(Solid hole) { holes_.push_back(std::move(hole)); }
    double distance(double x, double y) const;
    bool empty() const { return solids_.empty(); }

private:
    std::vector<Solid> solids_;
    std::vector<Solid> holes_;
};

enum class Direction { None, Left, Right, Up, Down };
Direction parseDirection(const std::string& text);

// Which sides of its cell a pipe piece reaches.
struct PipeOpenings {
    bool up = false, down = false, left = false, right = false;
};
PipeOpenings parseOpenings(const std::string& text);

struct ShapeForm {
    std::string name;            // rect, roundrect, circle, ... (see the manifest's header)
    Direction dir = Direction::None;
    PipeOpenings open;
    double turnDegrees = 0;      // turns the shape about the box centre (frame animations)
};

// The region of a shape filling `box`. False (with `error`) for an unknown shape name.
bool buildShape(const ShapeForm& design, const Box& box, Region& out, std::string& error);

// Where a text block sits best inside the shape, as a fraction of the box height from its top
// (the widest part of the shape: below a triangle's apex, in a balloon's head, ...).
double textCentreFraction(const ShapeForm& design);

}  // namespace assetgen
