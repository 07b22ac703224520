/*
 * Turns a posed skeleton into triangles for a renderer, or into the box around them. Both public
 * functions walk the slots in draw order and let shapeOf work out one slot's world positions, uvs,
 * triangles and colour. buildGeometry appends each shape to the last batch while page and blend
 * mode match and the vertices still fit, so draw order is kept. World transforms must be up to
 * date before either is called.
 */
#include "skeleton/SkeletonGeometry.h"

#include <algorithm>
#include <limits>

namespace engine::skeleton {

namespace {

// Indices are 16 bits wide and count from the batch's first vertex; with at most 65535 vertices
// the highest is 65534.
constexpr uint32_t kMaxBatchVertices = std::numeric_limits<uint16_t>::max();
constexpr uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

Color4F multiply(const Color4F& x, const Color4F& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

// What one slot shows: world positions (in `scratch`), uvs, triangles, page and colour.
struct SlotShape {
    // The pointers borrow from the attachment or from a constant table, so nothing is copied or
    // owned here.
    const AtlasRegion* region = nullptr;
    const float* uvs = nullptr;
    const uint16_t* triangles = nullptr;
    size_t vertexCount = 0, indexCount = 0;
    Color4F color;
};

// Fills `shape` and `scratch` for a slot showing a region or a mesh; false for anything else.
bool shapeOf(const Skeleton& skeleton, const Slot& slot, std::vector<float>& scratch, SlotShape& shape) {
    const Attachment* attachment = slot.attachment;
    if (!attachment) return false;
    shape.color = multiply(multiply(skeleton.getColor(), slot.color), attachment->color);
    if (attachment->type == AttachmentType::Region) {
        const auto& region = static_cast<const RegionAttachment&>(*attachment);
        scratch.resize(8);
        computeWorldVertices(skeleton.getBones()[size_t(slot.data->bone)], region, scratch.data());
        shape.region = region.region;
        shape.uvs = region.uvs;
        shape.triangles = kQuadTriangles;
        shape.vertexCount = 4;
        shape.indexCount = 6;
        return true;
    }
    if (attachment->type == AttachmentType::Mesh) {
        const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
        shape.vertexCount = size_t(mesh.vertices.vertexCount);
        scratch.resize(shape.vertexCount * 2);
        computeWorldVertices(skeleton, slot, mesh, scratch.data());
        shape.region = mesh.region;
        shape.uvs = mesh.uvs.data();
        shape.triangles = mesh.triangles.data();
        shape.indexCount = mesh.triangles.size();
        return true;
    }
    // Bounding boxes have vertices but are not drawn.
    return false;
}

}  // namespace

void buildGeometry(const Skeleton& skeleton, SkeletonGeometry& out, const GeometryOptions& options) {
    out.clear();
    const auto& slots = skeleton.getSlots();
    const auto& pages = skeleton.getData().atlas ? &skeleton.getData().atlas->pages() : nullptr;
    for (int slotIndex : skeleton.getDrawOrder()) {
        const Slot& slot = slots[size_t(slotIndex)];
        SlotShape shape;
        if (!shapeOf(skeleton, slot, out.scratch, shape)) continue;
        if (!shape.region || !pages || shape.color.a <= 0 || shape.indexCount == 0) continue;
        // Batches compare pages by address, which works because the pages are taken from the one
        // atlas.
        const AtlasPage* page = &(*pages)[size_t(shape.region->page)];
        const BlendMode blend = slot.data->blendMode;

        SkeletonBatch* batch = out.batches.empty() ? nullptr : &out.batches.back();
        // Only the last batch may grow: joining an earlier one with the same page would draw this
        // slot too early.
        if (!batch || batch->page != page || batch->blendMode != blend ||
            batch->vertexCount + shape.vertexCount > kMaxBatchVertices) {
            SkeletonBatch next;
            next.page = page;
            next.blendMode = blend;
            next.firstVertex = uint32_t(out.vertices.size());
            next.firstIndex = uint32_t(out.indices.size());
            out.batches.push_back(next);
            // Taken again after push_back, which may have moved the batches.
            batch = &out.batches.back();
        }
        Color4F c = shape.color;
        if (options.premultiplyAlpha) c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        const uint32_t base = batch->vertexCount;
        for (size_t i = 0; i < shape.vertexCount; ++i) {
            out.vertices.push_back({out.scratch[2 * i], out.scratch[2 * i + 1], shape.uvs[2 * i], shape.uvs[2 * i + 1],
                                    c.r, c.g, c.b, c.a});
        }
        // Triangle indices count from the slot's own first vertex, so base shifts them: with 4
        // vertices already in the batch, a quad becomes 4, 5, 6, 6, 7, 4.
        for (size_t i = 0; i < shape.indexCount; ++i) out.indices.push_back(uint16_t(base + shape.triangles[i]));
        batch->vertexCount += uint32_t(shape.vertexCount);
        batch->indexCount += uint32_t(shape.indexCount);
    }
}

std::optional<Rect> computeBounds(const Skeleton& skeleton, bool includeTransparent) {
    // Starts inside out, so the first vertex replaces all four limits.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    std::vector<float> scratch;
    bool any = false;
    for (int slotIndex : skeleton.getDrawOrder()) {
        SlotShape shape;
        if (!shapeOf(skeleton, skeleton.getSlots()[size_t(slotIndex)], scratch, shape)) continue;
        if (!includeTransparent && shape.color.a <= 0) continue;
        for (size_t i = 0; i < shape.vertexCount; ++i) {
            minX = std::min(minX, scratch[2 * i]);
            maxX = std::max(maxX, scratch[2 * i]);
            minY = std::min(minY, scratch[2 * i + 1]);
            maxY = std::max(maxY, scratch[2 * i + 1]);
            // Set per vertex, so a mesh with no vertices does not count as something shown.
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine::skeleton
