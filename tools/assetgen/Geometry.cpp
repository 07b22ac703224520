/*
 * Builds the region of a named shape inside a pixel box and measures signed distances to it.
 * buildShape is the entry: pipes, balloons and upright boxes are made directly in pixels, a shape
 * with a pointing side becomes a smaller body plus a tip, and the rest are outlined in unit space
 * with v up, turned there if needed, and mapped by fitToBox, which flips v. Each outline ends up
 * as a Solid in the Region, either added or cut. Region::distance then merges the distances of
 * those solids and holes.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The starting value for searches of a minimum, and negated for a maximum, so the first point
// examined replaces it.
constexpr double kFar = std::numeric_limits<double>::max();

using Poly = std::vector<Point>;

// A shape drawn in unit coordinates (u right, v up, about -1..1), before it is fitted to a box.
struct UnitShape {
    std::vector<Poly> solids;
    std::vector<Poly> holes;
};

// The first point is not repeated at the end, as Solid::distance joins the last point to the
// first. The formula holds in either space: pipe and balloon call it with pixel coordinates.
Poly ellipse(double cx, double cy, double rx, double ry, int segments = 96) {
    Poly p;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * kPi * i / segments;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

Poly starPolygon(int points, double inner) {
    Poly p;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, starting with a tip straight up at 90 degrees. A 5-pointed
        // star has 10 vertices, 36 degrees apart.
        const double a = kPi / 2 + kPi * i / points;
        const double r = i % 2 == 0 ? 1.0 : inner;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// These coordinates are far larger than the unit range: the notch is at v = 5 and the lower tip at
// v = -17. That works because fitToBox measures the bounds, and a turning heart goes through
// normaliseRadius first.
Poly heart() {
    Poly p;
    constexpr int n = 160;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double s = std::sin(t);
        p.push_back({16 * s * s * s, 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)});
    }
    return p;
}

// A teardrop with its tip up and its round end down.
Poly drop() {
    Poly p;
    constexpr int n = 128;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        // The factor sin(t / 2) squeezes the width to nothing near t = 0, which makes the tip, and
        // leaves it nearly whole near t = pi, which makes the round end. It is not negative over
        // the range, so the second half mirrors the first.
        p.push_back({std::sin(t) * std::sin(t / 2), std::cos(t)});
    }
    return p;
}

Poly blob() {
    Poly p;
    constexpr int n = 128;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        // Two ripples of 3 and 5 waves bend a circle, keeping the radius between 0.81 and 1.19.
        // The phases are constants, so the outline is the same on each call.
        const double r = 1 + 0.13 * std::sin(3 * a + 0.7) + 0.06 * std::cos(5 * a + 0.3);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

std::vector<Poly> cloud() {
    static constexpr double circles[][3] = {{-0.62, -0.18, 0.38}, {-0.22, 0.12, 0.5}, {0.3, 0.2, 0.45},
                                            {0.66, -0.12, 0.36},  {0.0, -0.28, 0.42}, {0.35, -0.3, 0.35},
                                            {-0.4, -0.32, 0.34}};
    // The circles stay separate solids and the region's union joins them. Put into one polygon,
    // their overlaps would be subject to the even-odd rule and could turn into holes.
    std::vector<Poly> parts;
    for (const auto& c : circles) parts.push_back(ellipse(c[0], c[1], c[2], c[2], 72));
    return parts;
}

// An arrow pointing right.
Poly arrow() {
    return {{-1, 0.4}, {0.15, 0.4}, {0.15, 1}, {1, 0}, {0.15, -1}, {0.15, -0.4}, {-1, -0.4}};
}

double directionAngle(Direction d) {
    // Degrees counterclockwise with v up, as rotate expects. None shares 0 with Right, so an arrow
    // without a direction points right.
    switch (d) {
        case Direction::Up: return 90;
        case Direction::Left: return 180;
        case Direction::Down: return 270;
        default: return 0;
    }
}

Direction opposite(Direction d) {
    switch (d) {
        case Direction::Up: return Direction::Down;
        case Direction::Down: return Direction::Up;
        case Direction::Left: return Direction::Right;
        case Direction::Right: return Direction::Left;
        default: return Direction::None;
    }
}

// Positive angles turn counterclockwise about the origin in unit space. Solids and holes turn
// together, so a hole keeps its place in the shape.
void rotate(UnitShape& shape, double degrees) {
    if (degrees == 0) return;
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    auto turn = [&](Poly& poly) {
        for (Point& p : poly) p = {p.x * c - p.y * s, p.x * s + p.y * c};
    };
    for (Poly& p : shape.solids) turn(p);
    for (Poly& p : shape.holes) turn(p);
}

// Fits the shape into `box`: by its own bounds (so it fills the box), or, for a turning shape,
// with the unit circle mapped onto the box, so every turn stays inside it.
void fitToBox(const UnitShape& shape, const Box& box, bool byBounds, Region& out) {
    // This frame serves a turning shape: it does not depend on the outline, so the size and centre
    // do not pulse from one angle to the next.
    double u0 = -1, u1 = 1, v0 = -1, v1 = 1;
    if (byBounds) {
        // Holes are left out of the bounds but are mapped with the same frame below. The solids
        // must have some width and height, since the mapping divides by both.
        u0 = v0 = kFar;
        u1 = v1 = -kFar;
        for (const Poly& poly : shape.solids) {
            for (const Point& p : poly) {
                u0 = std::min(u0, p.x);
                u1 = std::max(u1, p.x);
                v0 = std::min(v0, p.y);
                v1 = std::max(v1, p.y);
            }
        }
    }
    auto map = [&](const Poly& poly) {
        // This polygon hides the Region of the same name inside the lambda; the add and cut calls
        // after it use the Region again.
        Poly out;
        out.reserve(poly.size());
        // v is measured down from its top value because pixel rows grow downwards. For v from -1
        // to 1 and a box with y = 10 and h = 40, v = 1 lands on 10, v = 0 on 30 and v = -1 on 50.
        for (const Point& p : poly)
            out.push_back({box.x + (p.x - u0) / (u1 - u0) * box.w, box.y + (v1 - p.y) / (v1 - v0) * box.h});
        return Solid::fromPolygon(std::move(out));
    };
    for (const Poly& poly : shape.solids) out.add(map(poly));
    for (const Poly& poly : shape.holes) out.cut(map(poly));
}

// For a turning shape: scales it so that its farthest point lies on the unit circle.
void normaliseRadius(UnitShape& shape) {
    double r = 0, cu = 0, cv = 0;
    double u0 = kFar, u1 = -kFar, v0 = kFar, v1 = -kFar;
    for (const Poly& poly : shape.solids) {
        for (const Point& p : poly) {
            u0 = std::min(u0, p.x);
            u1 = std::max(u1, p.x);
            v0 = std::min(v0, p.y);
            v1 = std::max(v1, p.y);
        }
    }
    // The turning centre is the middle of the bounds, not the origin or the centroid. The radius
    // needs a second pass, since distances can be taken only once this centre is known.
    cu = (u0 + u1) / 2;
    cv = (v0 + v1) / 2;
    for (const Poly& poly : shape.solids)
        for (const Point& p : poly) r = std::max(r, std::hypot(p.x - cu, p.y - cv));
    auto scale = [&](Poly& poly) {
        // A square from -1 to 1 has r = 1.414, so its corners move to 0.707 and touch the unit
        // circle at any angle.
        for (Point& p : poly) p = {(p.x - cu) / r, (p.y - cv) / r};
    };
    for (Poly& p : shape.solids) scale(p);
    for (Poly& p : shape.holes) scale(p);
}

Poly boxPolygon(const Box& b, double radius) {
    if (radius <= 0) return {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
    Poly p;
    const double corners[4][3] = {{b.x + b.w - radius, b.y + radius, -90},
                                  {b.x + b.w - radius, b.y + b.h - radius, 0},
                                  {b.x + radius, b.y + b.h - radius, 90},
                                  {b.x + radius, b.y + radius, 180}};
    // Each corner is an arc of 13 points in steps of 7.5 degrees. The corners follow one another
    // round the box, so joining the end of one arc to the start of the next draws the straight
    // sides.
    for (const auto& c : corners) {
        for (int i = 0; i <= 12; ++i) {
            const double a = (c[2] + 90.0 * i / 12) * kPi / 180;
            p.push_back({c[0] + radius * std::cos(a), c[1] + radius * std::sin(a)});
        }
    }
    return p;
}

// The unit form of the shapes that are drawn from polygons.
bool unitShape(const std::string& name, UnitShape& shape) {
    if (name == "circle" || name == "ellipse") shape.solids = {ellipse(0, 0, 1, 1)};
    else if (name == "star") shape.solids = {starPolygon(5, 0.45)};
    else if (name == "sunburst") shape.solids = {starPolygon(12, 0.7)};
    else if (name == "heart") shape.solids = {heart()};
    else if (name == "drop") shape.solids = {drop()};
    else if (name == "cloud") shape.solids = cloud();
    else if (name == "triangle") shape.solids = {{{0, 1}, {-1, -1}, {1, -1}}};
    else if (name == "diamond") shape.solids = {{{0, 1}, {-1, 0}, {0, -1}, {1, 0}}};
    else if (name == "pennant") shape.solids = {{{-1, 1}, {1, 1}, {0, -1}}};
    else if (name == "arrow") shape.solids = {arrow()};
    else if (name == "blob") shape.solids = {blob()};
    else if (name == "ring") {
        shape.solids = {ellipse(0, 0, 1, 1)};
        // A hole of half the radius leaves a band a quarter of the box wide; textCentreFraction
        // relies on this proportion.
        shape.holes = {ellipse(0, 0, 0.5, 0.5)};
    } else if (name == "rect" || name == "roundrect") {
        // buildShape comes here only for a turning box, as an upright one is made exactly by
        // roundedBox. For roundrect it then replaces this square with a rounded outline.
        shape.solids = {{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}};
    } else {
        return false;
    }
    return true;
}

// A fifth of the shorter side, up to 48 pixels: a 100 × 60 box gets 12, and a 400 × 300 box gets
// 48 rather than 60.
double cornerRadius(const Box& box) { return std::min(std::min(box.w, box.h) * 0.2, 48.0); }

// A pipe piece: an arm a third of the cell wide from the centre to each open side (reaching
// past the edge, so that the cut end has no outline and neighbouring pieces join), a hub at the
// centre, and a round tank for a piece with one opening (a source or an end).
void pipe(const PipeOpenings& open, const Box& box, Region& out) {
    const double armW = box.w / 3, armH = box.h / 3, pad = 8;
    const double cx = box.cx(), cy = box.cy();
    out.add(Solid::roundedBox({cx - armW / 2, cy - armH / 2, armW, armH}, 0));
    // Arms start on the centre line rather than at the hub's edge, so they overlap the hub and the
    // union has no seam. Open sides therefore reach 8 pixels outside the box.
    if (open.up) out.add(Solid::roundedBox({cx - armW / 2, box.y - pad, armW, cy - box.y + pad}, 0));
    if (open.down) out.add(Solid::roundedBox({cx - armW / 2, cy, armW, box.y + box.h - cy + pad}, 0));
    if (open.left) out.add(Solid::roundedBox({box.x - pad, cy - armH / 2, cx - box.x + pad, armH}, 0));
    if (open.right) out.add(Solid::roundedBox({cx, cy - armH / 2, box.x + box.w - cx + pad, armH}, 0));
    const int count = int(open.up) + int(open.down) + int(open.left) + int(open.right);
    if (count <= 1) {
        // In a 96-pixel cell the tank's radius is 28.8 against the hub's half width of 16, so it
        // bulges past the arm. A piece with no openings gets a tank as well.
        const double r = std::min(box.w, box.h) * 0.3;
        out.add(Solid::fromPolygon(ellipse(cx, cy, r, r)));
    }
}

// A balloon: the head in the top 140/240 of the box, a knot under it and a string to the bottom.
void balloon(const Box& box, Region& out) {
    const double headH = box.h * 140.0 / 240.0;
    out.add(Solid::fromPolygon(ellipse(box.cx(), box.y + headH / 2, box.w / 2, headH / 2)));
    // The knot's apex lies 2 pixels inside the head and the string starts at the head's lower
    // edge, within the knot, so the three parts overlap and read as one shape. The minimum sizes
    // keep the knot and string visible on small balloons.
    const double knot = std::max(4.0, box.w * 0.09);
    out.add(Solid::fromPolygon({{box.cx(), box.y + headH - 2}, {box.cx() - knot, box.y + headH + knot},
                                {box.cx() + knot, box.y + headH + knot}}));
    const double string = std::max(2.0, box.w * 0.035);
    out.add(Solid::roundedBox({box.cx() - string / 2, box.y + headH, string, box.h - headH}, 0));
}

// The body shrunk away from the pointing side, and a tip from it to that edge.
void pointer(const std::string& name, Direction dir, const Box& box, Region& out, std::string& error, bool& ok) {
    Box body = box;
    Poly tip;
    // The tip takes 22% of the box on the pointing side. For Right and a box 100 wide at x = 0,
    // the body spans 0 to 78, and the tip runs from x = 76 to 100 with a base half the box high.
    // Its base starts 2 pixels inside the body's edge so that the two overlap.
    const double kTip = 0.22;
    switch (dir) {
        case Direction::Right:
            body.w = box.w * (1 - kTip);
            tip = {{body.x + body.w - 2, box.cy() - box.h * 0.25}, {box.x + box.w, box.cy()}, {body.x + body.w - 2, box.cy() + box.h * 0.25}};
            break;
        case Direction::Left:
            body.x = box.x + box.w * kTip;
            body.w = box.w * (1 - kTip);
            tip = {{body.x + 2, box.cy() - box.h * 0.25}, {box.x, box.cy()}, {body.x + 2, box.cy() + box.h * 0.25}};
            break;
        case Direction::Down:
            body.h = box.h * (1 - kTip);
            tip = {{box.cx() - box.w * 0.25, body.y + body.h - 2}, {box.cx(), box.y + box.h}, {box.cx() + box.w * 0.25, body.y + body.h - 2}};
            break;
        case Direction::Up:
            body.y = box.y + box.h * kTip;
            body.h = box.h * (1 - kTip);
            tip = {{box.cx() - box.w * 0.25, body.y + 2}, {box.cx(), box.y}, {box.cx() + box.w * 0.25, body.y + 2}};
            break;
        case Direction::None: break;
    }
    // Only the name is passed on. With the direction left at None, the nested buildShape call
    // draws the plain body and cannot come back here.
    ShapeForm plain;
    plain.name = name;
    ok = buildShape(plain, body, out, error);
    out.add(Solid::fromPolygon(std::move(tip)));
}

}  // namespace

// The polygon stays empty, which is how distance knows to use the box formula. The radius is held
// to half the shorter side, where the ends become full half circles.
Solid Solid::roundedBox(const Box& box, double r) {
    Solid s;
    s.cx = box.cx();
    s.cy = box.cy();
    s.hx = box.w / 2;
    s.hy = box.h / 2;
    s.radius = std::min({r, s.hx, s.hy});
    s.minX = box.x;
    s.minY = box.y;
    s.maxX = box.x + box.w;
    s.maxY = box.y + box.h;
    return s;
}

// The points must not be empty, because an empty polygon stands for a rounded box. The bounds are
// gathered before the points are moved away.
Solid Solid::fromPolygon(std::vector<Point> points) {
    Solid s;
    s.minX = s.minY = kFar;
    s.maxX = s.maxY = -kFar;
    for (const Point& p : points) {
        s.minX = std::min(s.minX, p.x);
        s.minY = std::min(s.minY, p.y);
        s.maxX = std::max(s.maxX, p.x);
        s.maxY = std::max(s.maxY, p.y);
    }
    s.polygon = std::move(points);
    return s;
}

double Solid::boundsDistance(double x, double y) const {
    // Each term is 0 while the point is within that span. For bounds 0..10 on both axes, the point
    // (13, 14) gives 3 and 4, so the distance is 5.
    const double dx = std::max({minX - x, 0.0, x - maxX});
    const double dy = std::max({minY - y, 0.0, y - maxY});
    return std::sqrt(dx * dx + dy * dy);
}

double Solid::distance(double x, double y) const {
    if (polygon.empty()) {
        // q is the offset from the box shrunk by the radius, and taking the radius off at the end
        // rounds the corners. With hx = 50, hy = 20 and radius 10, a point 60 right of the centre
        // has qx = 20 and qy = -10, giving 20 - 10 = 10 outside. The centre itself gives -10 - 10
        // = -20.
        const double qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
        const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
    }
    // The nearest edge gives the distance; crossings of a ray to the right give the sign.
    const size_t n = polygon.size();
    double best = kFar;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is covered.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double wx = x - a.x, wy = y - a.y;
        const double len = ex * ex + ey * ey;
        // Clamping keeps the nearest point on the edge itself rather than on its endless line.
        // Repeated points make an edge of length 0, which is treated as a point instead of
        // dividing by zero.
        const double t = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0, 1.0) : 0.0;
        const double dx = wx - ex * t, dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // An edge counts when y lies between its ends, with the lower value included and the
        // higher excluded. A ray through a shared vertex is thus not counted twice by edges that
        // continue across it, and horizontal edges never count. c3 tells whether the crossing is
        // to the right of the point.
        const bool c1 = y >= a.y, c2 = y < b.y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    const double d = std::sqrt(best);
    return inside ? -d : d;
}

double Region::distance(double x, double y) const {
    // Union is the minimum over solids, and a cut is the maximum with the negated hole distance.
    // Holes come last, so they cut all the solids whatever the order of add and cut. In a ring 100
    // pixels wide the centre has -50 from the disc and 25 from the hole, so it is 25 outside. A
    // region without solids yields kFar.
    double d = kFar;
    for (const Solid& s : solids_) {
        // Outside its bounds a solid's distance is at least the distance to them.
        const double bound = s.boundsDistance(x, y);
        if (bound > 0 && bound >= d) continue;
        d = std::min(d, s.distance(x, y));
    }
    for (const Solid& h : holes_) {
        // -distance(hole) is at most -boundsDistance: skip holes that cannot raise d.
        if (-h.boundsDistance(x, y) > d) d = std::max(d, -h.distance(x, y));
    }
    return d;
}

Direction parseDirection(const std::string& text) {
    if (text == "left") return Direction::Left;
    if (text == "right") return Direction::Right;
    if (text == "up") return Direction::Up;
    if (text == "down") return Direction::Down;
    // Unrecognised or empty text counts as no direction and is not reported.
    return Direction::None;
}

PipeOpenings parseOpenings(const std::string& text) {
    PipeOpenings o;
    size_t start = 0;
    // Clamping the missing last comma to the text's length ends the loop: for "U,R" start goes 0,
    // 2, 4 and 4 is past the length 3. Parts that are not one of the four letters are ignored, so
    // empty text means no openings.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string side = text.substr(start, comma - start);
        if (side == "U") o.up = true;
        if (side == "D") o.down = true;
        if (side == "L") o.left = true;
        if (side == "R") o.right = true;
        start = comma + 1;
    }
    return o;
}

bool buildShape(const ShapeForm& design, const Box& box, Region& out, std::string& error) {
    const std::string& name = design.name;
    if (name == "pipe") {
        pipe(design.open, box, out);
        return true;
    }
    if (name == "balloon") {
        balloon(box, out);
        return true;
    }
    const bool turning = design.turnDegrees != 0;
    // These two show their direction by being rotated as a whole, so they skip the pointer form.
    const bool directed = name == "arrow" || name == "triangle";
    if (design.dir != Direction::None && !directed && !turning) {
        bool ok = true;
        pointer(name, design.dir, box, out, error, ok);
        return ok;
    }
    if ((name == "rect" || name == "roundrect") && !turning) {
        out.add(Solid::roundedBox(box, name == "roundrect" ? cornerRadius(box) : 0));
        return true;
    }
    UnitShape shape;
    if (!unitShape(name, shape)) {
        error = "unknown shape \"" + name + "\"";
        return false;
    }
    if (name == "roundrect") {
        // A turning rounded box: its outline as a polygon in unit space.
        const double r = cornerRadius(box) / (std::min(box.w, box.h) / 2);
        // r is the corner as a fraction of half the shorter side, because the unit box is 2 wide:
        // a 100 × 100 box has a corner of 20 over 50, or 0.4.
        Poly p = boxPolygon({-1, -1, 2, 2}, std::min(r, 1.0));
        shape.solids = {p};
    }
    // The arrow is drawn pointing right, at 0 degrees, but the triangle has its apex up, at 90,
    // hence the -90 below. A beam to the Right uses the opposite, Left: 180 - 90 = 90 turns the
    // apex to the left and the wide side to the right.
    if (name == "arrow") rotate(shape, directionAngle(design.dir));
    // A triangle with a direction is a beam: it widens towards where it points.
    if (name == "triangle" && design.dir != Direction::None) rotate(shape, directionAngle(opposite(design.dir)) - 90);
    if (turning) {
        // The centring must come before the turn: rotate works about the origin, and bounds
        // measured afterwards would shift with the angle.
        normaliseRadius(shape);
        rotate(shape, -design.turnDegrees);  // clockwise on screen
    }
    fitToBox(shape, box, !turning, out);
    return true;
}

double textCentreFraction(const ShapeForm& design) {
    // A turning shape keeps its text at the centre it turns about, so this test comes before the
    // names.
    if (design.turnDegrees != 0) return 0.5;
    if (design.name == "pennant") return 0.3;
    if (design.name == "triangle" && design.dir == Direction::None) return 0.66;
    if (design.name == "drop") return 0.64;
    if (design.name == "heart") return 0.4;
    // The middle of the balloon's head: 70 / 240 of the height, tied to the proportions in
    // balloon.
    if (design.name == "balloon") return 0.29;
    if (design.name == "ring") return 0.87;  // on the band below the hole
    return 0.5;
}

}  // namespace assetgen
