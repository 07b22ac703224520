#pragma once
// Clipping what a skeleton draws by a polygon: the polygon (any simple polygon, either winding)
// is split into convex parts once per clip; every triangle drawn while the clip lasts is cut
// against each part, keeping texture coordinates, and the pieces are triangulated again.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::skeleton {

// Triangulates a simple polygon (x, y pairs) by ear clipping; appends index triples to `out`.
// Gives up (appending what it found) on a polygon that crosses itself.
void triangulatePolygon(const float* xy, size_t vertexCount, std::vector<uint16_t>& out);

class SkeletonClipper {
public:
    // Starts clipping by the polygon (world x, y pairs). A polygon of fewer than three vertices,
    // or of no area, clips everything away.
    void begin(const float* polygon, size_t vertexCount);
    void end() { active_ = false; }
    bool active() const { return active_; }

    // Cuts the triangles (indices into x, y positions and u, v pairs) by the clip. The result is
    // in `positions`, `uvs` and `triangles`, replaced at each call; at most `maxVertices`
    // vertices are produced, whole triangles beyond that are dropped.
    void clipTriangles(const float* positions, const float* uvs, const uint16_t* triangles, size_t indexCount,
                       size_t maxVertices = 65535);

    std::vector<float> positions, uvs;
    std::vector<uint16_t> triangles;

    // The convex parts, each counter-clockwise, as x, y pairs.
    const std::vector<std::vector<float>>& parts() const { return parts_; }

private:
    bool active_ = false;
    std::vector<std::vector<float>> parts_;
    std::vector<uint16_t> scratchTriangles_;
    std::vector<float> polygon_, next_;  // x, y, u, v per vertex while a triangle is cut
};

}  // namespace engine::skeleton
