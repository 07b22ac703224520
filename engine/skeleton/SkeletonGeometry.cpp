/*
 * Walks the slots of a posed skeleton in draw order and turns what they show into world-space
 * triangles, either appended to render batches or folded into a bounding box. forEachShape is the
 * shared traversal: shapeOf computes the world vertices of one slot, the clipper cuts them while a
 * clip lasts, and the result goes to a callback. buildGeometry and computeBounds differ only in
 * that callback. The shape passed along borrows its arrays from the scratch buffer, the attachment
 * or the clipper, so a callback must use it before the walk moves on.
 */
#include "skeleton/SkeletonGeometry.h"

#include <algorithm>
#include <limits>

namespace engine::skeleton {

namespace {

// A batch holds at most 65535 vertices, so its highest index, 65534, fits in 16 bits.
constexpr uint32_t kMaxBatchVertices = std::numeric_limits<uint16_t>::max();
// Two triangles that share the diagonal from corner 0 to corner 2; the corners must come in order
// around the quad.
constexpr uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

Color4F multiply(const Color4F& x, const Color4F& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

// What one slot shows: world positions, uvs, triangles, page and colour.
struct SlotShape {
    // The pointers are borrowed, not owned: positions lie in the scratch buffer or the clipper and
    // are overwritten by the next shape.
    const AtlasRegion* region = nullptr;
    const float* positions = nullptr;
    const float* uvs = nullptr;
    const uint16_t* triangles = nullptr;
    size_t vertexCount = 0, indexCount = 0;
    Color4F color;
};

// Fills `shape` and `scratch` for a slot showing a region or a mesh; false for anything else.
bool shapeOf(const Skeleton& skeleton, const Slot& slot, std::vector<float>& scratch, SlotShape& shape) {
    const Attachment* attachment = slot.attachment;
    if (!attachment) return false;
    // The three colours multiply channel by channel, so alpha 0 in one of them makes the whole
    // shape transparent.
    shape.color = multiply(multiply(skeleton.getColor(), slot.color), attachment->color);
    if (attachment->type == AttachmentType::Region) {
        const auto& region = static_cast<const RegionAttachment&>(*attachment);
        scratch.resize(8);
        // A region hangs rigidly on its slot's bone: its four corners are bone-local and need just
        // that bone's transform, while a mesh goes through computeWorldVertices.
        const Bone& bone = skeleton.getBones()[size_t(slot.data->bone)];
        const float* corners = region.cornersOf(slot.sequenceIndex);
        for (int i = 0; i < 8; i += 2) {
            const Vec2 p = bone.localToWorld({corners[i], corners[i + 1]});
            scratch[size_t(i)] = p.x;
            scratch[size_t(i) + 1] = p.y;
        }
        shape.positions = scratch.data();
        shape.region = region.regionOf(slot.sequenceIndex);
        shape.uvs = region.uvsOf(slot.sequenceIndex);
        shape.triangles = kQuadTriangles;
        shape.vertexCount = 4;
        shape.indexCount = 6;
        return true;
    }
    if (attachment->type == AttachmentType::Mesh) {
        const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
        shape.vertexCount = size_t(mesh.vertices.vertexCount);
        // The buffer is sized before the call because computeWorldVertices receives a bare pointer
        // and writes an x and a y for each vertex.
        scratch.resize(shape.vertexCount * 2);
        computeWorldVertices(skeleton, slot, mesh, scratch.data());
        shape.positions = scratch.data();
        shape.region = mesh.regionOf(slot.sequenceIndex);
        shape.uvs = mesh.uvsOf(slot.sequenceIndex);
        shape.triangles = mesh.triangles.data();
        shape.indexCount = mesh.triangles.size();
        return true;
    }
    return false;
}

// Calls visit(slot, shape) for each slot in draw order that shows a region or mesh, its shape
// cut by the clipping attachment in effect. Slots a clip cuts away entirely are still visited,
// with no triangles.
template <class Visit>
void forEachShape(const Skeleton& skeleton, std::vector<float>& scratch, SkeletonClipper& clipper, Visit&& visit) {
    const auto& slots = skeleton.getSlots();
    int clipEnd = -1;
    // The clipper belongs to the caller and outlives one walk, so a clip left active earlier must
    // not cut the first slots of this one.
    clipper.end();
    for (int slotIndex : skeleton.getDrawOrder()) {
        const Slot& slot = slots[size_t(slotIndex)];
        // A slot on an inactive bone counts as showing nothing, but the loop still goes on to the
        // end-slot test below, so a clip can end at a hidden slot.
        const Attachment* attachment = skeleton.getBones()[size_t(slot.data->bone)].active ? slot.attachment : nullptr;
        // With a clip already active this test fails, and shapeOf returns false for the second
        // clipping attachment, which is how it gets ignored.
        if (attachment && attachment->type == AttachmentType::Clipping && !clipper.active()) {
            const auto& clip = static_cast<const ClippingAttachment&>(*attachment);
            scratch.resize(size_t(clip.vertices.vertexCount) * 2);
            computeWorldVertices(skeleton, slot, clip, scratch.data());
            clipper.begin(scratch.data(), size_t(clip.vertices.vertexCount));
            clipEnd = clip.endSlot;
            continue;
        }
        SlotShape shape;
        if (attachment && shapeOf(skeleton, slot, scratch, shape)) {
            if (clipper.active()) {
                clipper.clipTriangles(shape.positions, shape.uvs, shape.triangles, shape.indexCount);
                // From here the shape points into the clipper's own buffers, which the next
                // clipTriangles call replaces. The region and colour stay as they were.
                shape.positions = clipper.positions.data();
                shape.uvs = clipper.uvs.data();
                shape.triangles = clipper.triangles.data();
                shape.vertexCount = clipper.positions.size() / 2;
                shape.indexCount = clipper.triangles.size();
            }
            visit(slot, shape);
        }
        // Tested after the visit, so the end slot itself is still clipped and the slot drawn after
        // it is the first one free of the clip.
        if (clipper.active() && slotIndex == clipEnd) clipper.end();
    }
    clipper.end();
}

}  // namespace

void buildGeometry(const Skeleton& skeleton, SkeletonGeometry& out, const GeometryOptions& options) {
    out.clear();
    // Without an atlas there are no pages to point a batch at, and the callback then emits
    // nothing.
    const auto& pages = skeleton.getData().atlas ? &skeleton.getData().atlas->pages() : nullptr;
    forEachShape(skeleton, out.scratch, out.clipper, [&](const Slot& slot, const SlotShape& shape) {
        // Leaving here, before the batch test, keeps invisible shapes from breaking a run of slots
        // that could share one batch.
        if (!shape.region || !pages || shape.color.a <= 0 || shape.indexCount == 0) return;
        const AtlasPage* page = &(*pages)[size_t(shape.region->page)];
        const BlendMode blend = slot.data->blendMode;

        // Only the last batch may grow, since joining an earlier one would change the draw order.
        // With 65000 vertices in it, a shape of 600 starts a new batch, as 65600 is over 65535.
        SkeletonBatch* batch = out.batches.empty() ? nullptr : &out.batches.back();
        if (!batch || batch->page != page || batch->blendMode != blend ||
            batch->vertexCount + shape.vertexCount > kMaxBatchVertices) {
            SkeletonBatch next;
            next.page = page;
            next.blendMode = blend;
            next.firstVertex = uint32_t(out.vertices.size());
            next.firstIndex = uint32_t(out.indices.size());
            out.batches.push_back(next);
            batch = &out.batches.back();
        }
        Color4F c = shape.color;
        if (options.premultiplyAlpha) c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        // Indices count from the batch's first vertex: in a batch that already holds 10 vertices,
        // triangle index 2 becomes 12. The vertex count is therefore raised only after the indices
        // are written.
        const uint32_t base = batch->vertexCount;
        for (size_t i = 0; i < shape.vertexCount; ++i) {
            out.vertices.push_back({shape.positions[2 * i], shape.positions[2 * i + 1], shape.uvs[2 * i],
                                    shape.uvs[2 * i + 1], c.r, c.g, c.b, c.a});
        }
        for (size_t i = 0; i < shape.indexCount; ++i) out.indices.push_back(uint16_t(base + shape.triangles[i]));
        batch->vertexCount += uint32_t(shape.vertexCount);
        batch->indexCount += uint32_t(shape.indexCount);
    });
}

std::optional<Rect> computeBounds(const Skeleton& skeleton, bool includeTransparent) {
    // Starting from the opposite extremes lets the first vertex set all four limits; lowest() is
    // needed because min() of a float is the smallest positive value.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    std::vector<float> scratch;
    SkeletonClipper clipper;
    bool any = false;
    forEachShape(skeleton, scratch, clipper, [&](const Slot&, const SlotShape& shape) {
        // The atlas region is not looked at here, so attachments loaded without an atlas still
        // have bounds.
        if (!includeTransparent && shape.color.a <= 0) return;
        for (size_t i = 0; i < shape.vertexCount; ++i) {
            minX = std::min(minX, shape.positions[2 * i]);
            maxX = std::max(maxX, shape.positions[2 * i]);
            minY = std::min(minY, shape.positions[2 * i + 1]);
            maxY = std::max(maxY, shape.positions[2 * i + 1]);
            any = true;
        }
    });
    // Without a single vertex the limits still hold their starting extremes, which would make a
    // meaningless box.
    if (!any) return std::nullopt;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine::skeleton
