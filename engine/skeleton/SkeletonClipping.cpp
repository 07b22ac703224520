/*
 * Cuts textured triangles down to the inside of a polygon that need not be convex. begin() must
 * run first: it splits the polygon into counter-clockwise convex parts by cutting off ears and
 * then joining neighbouring triangles. clipTriangles() cuts each input triangle against each part
 * and gathers the pieces in positions, uvs and triangles, which it empties at the start of a call.
 * The parts stay until the next begin(), so several batches can be clipped against one polygon. If
 * begin() gets no usable triangle, there are no parts and clipping yields nothing.
 */
#include "skeleton/SkeletonClipping.h"

#include <algorithm>
#include <cmath>

namespace engine::skeleton {

namespace {

// Twice the signed area of triangle a, b, c: positive when c lies left of the line from a to b,
// zero when on it. For (0,0), (2,0), (0,3) it is 6.
float cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Shoelace sum, positive for counter-clockwise order. It adds up in double because large products
// of nearly equal size cancel out.
float signedArea(const float* xy, size_t n) {
    double area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) area += double(xy[2 * j]) * xy[2 * i + 1] - double(xy[2 * i]) * xy[2 * j + 1];
    return float(area / 2);
}

// Whether (px, py) lies inside or on the counter-clockwise triangle a, b, c.
bool inTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    return cross(ax, ay, bx, by, px, py) >= 0 && cross(bx, by, cx, cy, px, py) >= 0 && cross(cx, cy, ax, ay, px, py) >= 0;
}

// True when the closed polygon (x, y pairs, counter-clockwise) turns left or goes straight at
// every corner.
bool isConvex(const std::vector<float>& p) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n, k = (i + 2) % n;
        // Zero is accepted, so a straight corner does not stop two parts from being joined.
        if (cross(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], p[2 * k], p[2 * k + 1]) < 0) return false;
    }
    return true;
}

}  // namespace

// Ear clipping: cuts off a corner whose triangle holds no other remaining vertex, until three
// vertices are left. Triangles are appended to `out` as indices into `xy`, counter-clockwise
// whichever way the input runs; fewer than three vertices add nothing.
void triangulatePolygon(const float* xy, size_t vertexCount, std::vector<uint16_t>& out) {
    if (vertexCount < 3) return;
    const bool counterClockwise = signedArea(xy, vertexCount) >= 0;
    std::vector<uint16_t> remaining(vertexCount);
    // Clockwise input is walked backwards, since the ear test and inTriangle both need
    // counter-clockwise order.
    for (size_t i = 0; i < vertexCount; ++i) remaining[i] = uint16_t(counterClockwise ? i : vertexCount - 1 - i);
    auto x = [&](uint16_t i) { return xy[2 * size_t(i)]; };
    auto y = [&](uint16_t i) { return xy[2 * size_t(i) + 1]; };
    size_t i = 0, sinceLastEar = 0;
    while (remaining.size() > 3) {
        const size_t n = remaining.size();
        const uint16_t a = remaining[(i + n - 1) % n], b = remaining[i % n], c = remaining[(i + 1) % n];
        // Strictly positive: a reflex or straight corner is no ear.
        bool ear = cross(x(a), y(a), x(b), y(b), x(c), y(c)) > 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const uint16_t p = remaining[k];
            if (p == a || p == b || p == c) continue;
            // A vertex on the ear (even on its edge) would be cut off with it.
            if (inTriangle(x(p), y(p), x(a), y(a), x(b), y(b), x(c), y(c))) ear = false;
        }
        if (ear) {
            out.insert(out.end(), {a, b, c});
            remaining.erase(remaining.begin() + std::ptrdiff_t(i % n));
            sinceLastEar = 0;
            // The erased corner's successor now sits at index i; the modulo only matters when the
            // last entry was erased.
            i = i % remaining.size();
            continue;
        }
        i = (i + 1) % n;
        // Triangles already found stay in `out`.
        if (++sinceLastEar > n) return;  // no ear left: the polygon crosses itself
    }
    // A last triangle without area is dropped.
    if (cross(x(remaining[0]), y(remaining[0]), x(remaining[1]), y(remaining[1]), x(remaining[2]), y(remaining[2])) > 0) {
        out.insert(out.end(), {remaining[0], remaining[1], remaining[2]});
    }
}

void SkeletonClipper::begin(const float* polygon, size_t vertexCount) {
    active_ = true;
    parts_.clear();
    scratchTriangles_.clear();
    triangulatePolygon(polygon, vertexCount, scratchTriangles_);
    // Grows each part by the next triangle while it shares an edge with the part and the
    // result stays convex: fewer parts, fewer cuts per drawn triangle.
    std::vector<float> candidate;
    // For a square 0, 1, 2, 3 the triangles are (3,0,1) and (1,2,3). They share the edge between 1
    // and 3, so vertex 2 is added and one part 3, 0, 1, 2 remains. Only the newest part is tried.
    for (size_t t = 0; t + 2 < scratchTriangles_.size(); t += 3) {
        float tri[6];
        for (int k = 0; k < 3; ++k) {
            tri[2 * k] = polygon[2 * size_t(scratchTriangles_[t + size_t(k)])];
            tri[2 * k + 1] = polygon[2 * size_t(scratchTriangles_[t + size_t(k)]) + 1];
        }
        bool merged = false;
        if (!parts_.empty()) {
            std::vector<float>& part = parts_.back();
            const size_t n = part.size() / 2;
            // The triangle's edge (k, k+1) running backwards along the part's edge (e, e+1).
            for (size_t e = 0; e < n && !merged; ++e) {
                const size_t f = (e + 1) % n;
                for (int k = 0; k < 3 && !merged; ++k) {
                    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
                    // Exact float comparison works here because both sides are copies of the same
                    // polygon vertices.
                    if (tri[2 * k] != part[2 * f] || tri[2 * k + 1] != part[2 * f + 1] || tri[2 * k1] != part[2 * e] ||
                        tri[2 * k1 + 1] != part[2 * e + 1]) {
                        continue;
                    }
                    // The triangle's third corner goes between e and e+1, which keeps the part
                    // counter-clockwise.
                    candidate.assign(part.begin(), part.begin() + std::ptrdiff_t(2 * e + 2));
                    candidate.push_back(tri[2 * k2]);
                    candidate.push_back(tri[2 * k2 + 1]);
                    candidate.insert(candidate.end(), part.begin() + std::ptrdiff_t(2 * e + 2), part.end());
                    if (isConvex(candidate)) {
                        part.swap(candidate);
                        merged = true;
                    }
                }
            }
        }
        if (!merged) parts_.emplace_back(tri, tri + 6);
    }
}

// Needs maxVertices of at most 65536, as output indices are 16 bits wide. Pieces keep the winding
// of their input triangle and share no vertices with each other.
void SkeletonClipper::clipTriangles(const float* inPositions, const float* inUVs, const uint16_t* inTriangles,
                                    size_t indexCount, size_t maxVertices) {
    positions.clear();
    uvs.clear();
    triangles.clear();
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        for (const std::vector<float>& part : parts_) {
            // Four floats per corner: x, y, u, v.
            polygon_.clear();
            for (size_t k = 0; k < 3; ++k) {
                const size_t v = inTriangles[t + k];
                polygon_.insert(polygon_.end(), {inPositions[2 * v], inPositions[2 * v + 1], inUVs[2 * v], inUVs[2 * v + 1]});
            }
            // Sutherland-Hodgman: keep what lies left of each edge of the counter-clockwise part;
            // texture coordinates are affine along an edge, so they interpolate exactly.
            const size_t n = part.size() / 2;
            for (size_t e = 0; e < n && !polygon_.empty(); ++e) {
                const float ax = part[2 * e], ay = part[2 * e + 1];
                const float bx = part[2 * ((e + 1) % n)], by = part[2 * ((e + 1) % n) + 1];
                // The result is built in a second buffer, so p and q stay valid while it grows;
                // the swap below reuses both allocations.
                next_.clear();
                const size_t m = polygon_.size() / 4;
                for (size_t i = 0; i < m; ++i) {
                    const float* p = &polygon_[4 * i];
                    const float* q = &polygon_[4 * ((i + 1) % m)];
                    const float sp = cross(ax, ay, bx, by, p[0], p[1]);
                    const float sq = cross(ax, ay, bx, by, q[0], q[1]);
                    if (sp >= 0) next_.insert(next_.end(), p, p + 4);
                    if ((sp >= 0) != (sq >= 0)) {
                        // The signs differ, so the divisor cannot be zero. With sp = 3 and sq = -1
                        // the crossing lies at s = 0.75 of the way from p to q.
                        const float s = sp / (sp - sq);
                        next_.insert(next_.end(), {p[0] + (q[0] - p[0]) * s, p[1] + (q[1] - p[1]) * s,
                                                   p[2] + (q[2] - p[2]) * s, p[3] + (q[3] - p[3]) * s});
                    }
                }
                polygon_.swap(next_);
            }
            const size_t m = polygon_.size() / 4;
            // Nothing of the triangle is left inside this part.
            if (m < 3) continue;
            const size_t base = positions.size() / 2;
            // Stops the whole call before a piece that would not fit; the output so far holds only
            // complete pieces.
            if (base + m > maxVertices) return;
            for (size_t i = 0; i < m; ++i) {
                positions.insert(positions.end(), {polygon_[4 * i], polygon_[4 * i + 1]});
                uvs.insert(uvs.end(), {polygon_[4 * i + 2], polygon_[4 * i + 3]});
            }
            // The piece is convex: a fan.
            for (size_t i = 1; i + 1 < m; ++i) {
                triangles.insert(triangles.end(), {uint16_t(base), uint16_t(base + i), uint16_t(base + i + 1)});
            }
        }
    }
}

}  // namespace engine::skeleton
