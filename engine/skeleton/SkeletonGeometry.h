#pragma once
// What a posed skeleton looks like, ready for a renderer: textured, coloured triangles in draw
// order, grouped into batches that share a texture page and a blend mode.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Math.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonClipping.h"

namespace engine::skeleton {

struct SkeletonVertex {
    float x, y;        // skeleton space (the space of Skeleton::setPosition)
    float u, v;        // page texture coordinates, v down
    float r, g, b, a;  // skeleton colour × slot colour × attachment colour
};

// One draw: `indexCount` indices from `firstIndex`, each relative to `firstVertex`, so that a
// batch fits 16-bit indices however large the whole skeleton is.
struct SkeletonBatch {
    const AtlasPage* page = nullptr;  // its texture handle is page->texture
    BlendMode blendMode = BlendMode::Normal;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
};

struct SkeletonGeometry {
    std::vector<SkeletonVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<SkeletonBatch> batches;
    std::vector<float> scratch;  // world positions of one attachment while it is built
    SkeletonClipper clipper;     // the clipping attachment in effect while it is built

    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

struct GeometryOptions {
    // Multiply r, g, b by a, for textures with premultiplied alpha.
    bool premultiplyAlpha = false;
};

// Rebuilds `out` (keeping its buffers' capacity) from the skeleton's world transforms: every
// slot in draw order showing a region or mesh attachment with an atlas region, skipping slots
// whose combined alpha is 0. A slot showing a clipping attachment clips the slots drawn after
// it, up to its end slot, by its polygon (one clip at a time: a clipping attachment met while
// another clips is ignored).
void buildGeometry(const Skeleton& skeleton, SkeletonGeometry& out, const GeometryOptions& options = {});

// The box around the world vertices of every region and mesh attachment shown, as clipped;
// slots whose combined alpha is 0 count only when `includeTransparent`. None when nothing is
// shown.
std::optional<Rect> computeBounds(const Skeleton& skeleton, bool includeTransparent = false);

}  // namespace engine::skeleton
