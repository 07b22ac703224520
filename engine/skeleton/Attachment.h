#pragma once
// What a slot can show: a textured quad (region), a textured mesh, an invisible polygon used
// for hit tests (bounding box), a polygon that clips what is drawn after it (clipping), or a
// point with a direction the game can ask for (point). Attachments belong to skins and never
// change after loading.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Color.h"
#include "skeleton/Atlas.h"

namespace engine::skeleton {

enum class AttachmentType : uint8_t { Region, Mesh, BoundingBox, Clipping, Point, Path };

struct Attachment {
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    virtual ~Attachment() = default;

    AttachmentType type;
    std::string name;  // the name slots and timelines use for it within its skin
    Color4F color;

protected:
    explicit Attachment(AttachmentType t) : type(t) {}
};

// The frames of an image sequence shown by a region or mesh: a region per frame and, per frame,
// what the attachment draws from it. Frame i is named by the path and start + i, zero-padded to
// `digits`; the attachment's own region, corners and uvs are those of the setup frame.
struct Sequence {
    int start = 1, digits = 0, setup = 0;
    std::vector<const AtlasRegion*> regions;  // null entries when loaded without an atlas
    std::vector<float> corners;               // region attachments: 8 per frame
    std::vector<float> uvs;                   // 8 per frame for a region, 2 per vertex for a mesh
    size_t frames() const { return regions.size(); }
    // Whether `frame` is one of the sequence's (-1, the setup frame, is not).
    static bool has(const std::unique_ptr<Sequence>& s, int frame) { return s && frame >= 0 && size_t(frame) < s->frames(); }
};

struct RegionAttachment : Attachment {
    RegionAttachment() : Attachment(AttachmentType::Region) {}

    std::string path;  // the atlas region's name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    const AtlasRegion* region = nullptr;  // null when loaded without an atlas
    // The quad's corners in the bone's space (bottom-left, top-left, top-right, bottom-right) and
    // their page texture coordinates, worked out once at load.
    float corners[8] = {};
    float uvs[8] = {};

    std::unique_ptr<Sequence> sequence;  // null for a single image

    // Works out corners and uvs from the fields above, and those of every sequence frame.
    void updateGeometry();
    // The corners and uvs of the frame the slot shows (-1 for the setup frame).
    const float* cornersOf(int frame) const {
        return Sequence::has(sequence, frame) ? &sequence->corners[8 * size_t(frame)] : corners;
    }
    const float* uvsOf(int frame) const { return Sequence::has(sequence, frame) ? &sequence->uvs[8 * size_t(frame)] : uvs; }
    const AtlasRegion* regionOf(int frame) const {
        return Sequence::has(sequence, frame) ? sequence->regions[size_t(frame)] : region;
    }

private:
    void computeGeometry(const AtlasRegion* from, float* outCorners, float* outUVs) const;
};

// Vertex positions of a mesh or bounding box. Unweighted: x, y per vertex in the slot's bone
// space. Weighted: each vertex is a sum of bone-space positions, one per bone influence:
// `bones` holds, per vertex, the influence count followed by that many bone indices; `values`
// holds x, y and `weights` the weight of each influence.
struct VertexData {
    int vertexCount = 0;
    std::vector<float> values;
    std::vector<int> bones;
    std::vector<float> weights;

    bool weighted() const { return !bones.empty(); }
    // The number of floats a deform key of this attachment holds.
    size_t deformLength() const { return values.size(); }
};

struct VertexAttachment : Attachment {
    VertexData vertices;
    // The attachment whose deform keys move this one: itself, or the parent of a linked mesh
    // that inherits its parent's deformation.
    const VertexAttachment* deformSource() const { return deformParent ? deformParent : this; }
    const VertexAttachment* deformParent = nullptr;

protected:
    using Attachment::Attachment;
};

struct MeshAttachment : VertexAttachment {
    MeshAttachment() : VertexAttachment(AttachmentType::Mesh) {}

    std::string path;
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs;  // per vertex, 0..1 over the original image, v down
    std::vector<float> uvs;        // the same mapped into the atlas page
    std::vector<uint16_t> triangles;
    int hullVertexCount = 0;  // the first vertices form the mesh's outline
    float width = 0, height = 0;

    std::unique_ptr<Sequence> sequence;  // null for a single image

    // Maps regionUVs through the atlas region into uvs, and through each sequence frame's.
    void updateUVs();
    const float* uvsOf(int frame) const {
        return Sequence::has(sequence, frame) ? &sequence->uvs[size_t(frame) * regionUVs.size()] : uvs.data();
    }
    const AtlasRegion* regionOf(int frame) const {
        return Sequence::has(sequence, frame) ? sequence->regions[size_t(frame)] : region;
    }
};

struct BoundingBoxAttachment : VertexAttachment {
    BoundingBoxAttachment() : VertexAttachment(AttachmentType::BoundingBox) {}
};

// Clips every slot drawn after its own, up to and including `endSlot` in the draw order (to the
// end of the draw order when -1), by its polygon.
struct ClippingAttachment : VertexAttachment {
    ClippingAttachment() : VertexAttachment(AttachmentType::Clipping) {}
    int endSlot = -1;
};

// A chain of cubic Bézier curves along which a path constraint places bones. The vertices are,
// per point, its incoming handle, the point and its outgoing handle; a closed path also runs
// from the last point back to the first. `lengths` holds the length up to the end of each curve
// in the setup pose (at least one per curve), used unless `constantSpeed` asks for lengths
// measured in the current pose.
struct PathAttachment : VertexAttachment {
    PathAttachment() : VertexAttachment(AttachmentType::Path) {}
    std::vector<float> lengths;
    bool closed = false, constantSpeed = true;
};

// A position and direction in its bone's space: where the game spawns or aims something.
struct PointAttachment : Attachment {
    PointAttachment() : Attachment(AttachmentType::Point) {}
    float x = 0, y = 0, rotation = 0;
};

// A named set of attachments, per slot and attachment name, with the skin-required bones and
// constraints it brings to life. A skin loaded from a file owns its attachments; a skin made by
// combining others (addSkin) points at theirs, and must not outlive them.
class Skin {
public:
    Skin(std::string name, size_t slotCount) : name_(std::move(name)), slots_(slotCount) {}

    const std::string& getName() const { return name_; }
    const Attachment* find(int slot, std::string_view name) const;
    Attachment* findMutable(int slot, std::string_view name);
    // False (and the attachment dropped) when the slot already has one of that name.
    bool add(int slot, std::unique_ptr<Attachment> attachment);
    // Adds everything of `other`: its attachments (replacing this skin's of the same slot and
    // name), bones and constraints. Both skins must be of the same skeleton data.
    void addSkin(const Skin& other);
    // The name under which this skin holds `attachment` for `slot`, or null.
    const std::string* nameOf(int slot, const Attachment* attachment) const;

    // Skin-required bones and constraints this skin activates, by index, each once.
    std::vector<int> bones, ikConstraints, transformConstraints, pathConstraints;

private:
    std::string name_;
    std::vector<StringMap<const Attachment*>> slots_;
    std::vector<std::unique_ptr<Attachment>> owned_;
};

}  // namespace engine::skeleton
