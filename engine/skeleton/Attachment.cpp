/*
 * Works out the quad corners and texture coordinates that attachments draw with, and keeps the
 * attachment tables of skins. Geometry is computed for the attachment's own region and then for
 * each sequence frame into flat arrays, which the accessors index by frame, so it has to be redone
 * when a field it is made from changes. Skin tables hold plain pointers, either to attachments the
 * skin owns or to those of a skin merged into it.
 */
#include "skeleton/Attachment.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Math.h"

namespace engine::skeleton {

void RegionAttachment::updateGeometry() {
    computeGeometry(region, corners, uvs);
    if (!sequence) return;
    // Both arrays get their full size before the loop, which passes pointers into them. At eight
    // floats per frame, frame 3 starts at 24.
    sequence->corners.resize(8 * sequence->frames());
    sequence->uvs.resize(8 * sequence->frames());
    for (size_t i = 0; i < sequence->frames(); ++i) {
        computeGeometry(sequence->regions[i], &sequence->corners[8 * i], &sequence->uvs[8 * i]);
    }
}

void RegionAttachment::computeGeometry(const AtlasRegion* from, float* outCorners, float* outUVs) const {
    const AtlasRegion* region = from;
    // The attachment's width and height span the original image; the packed part, with its
    // stripped whitespace, sits inside it. Without an atlas the whole quad is the image.
    float packedW = width, packedH = height, originalW = width, originalH = height;
    float offsetX = 0, offsetY = 0;
    // A region without an original size is drawn over the full quad, but its texture coordinates
    // still go through the region.
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        packedW = float(region->width);
        packedH = float(region->height);
        originalW = float(region->originalWidth);
        originalH = float(region->originalHeight);
        offsetX = float(region->offsetX);
        offsetY = float(region->offsetY);
    }
    // Local units per original pixel: a width of 100 over 200 pixels at scale 1 gives 0.5. An
    // empty original gives 0 instead of dividing by zero.
    const float toLocalX = originalW > 0 ? width / originalW * scaleX : 0;
    const float toLocalY = originalH > 0 ? height / originalH * scaleY : 0;
    // The image is centred on the origin before rotation. With that 0.5, an offset of 20 puts the
    // left edge at -50 + 10 = -40, and a packed width of 120 puts the right edge at 20.
    const float left = -width / 2 * scaleX + offsetX * toLocalX;
    const float bottom = -height / 2 * scaleY + offsetY * toLocalY;
    const float right = left + packedW * toLocalX;
    const float top = bottom + packedH * toLocalY;

    const float radians = degreesToRadians(rotation);
    const float cosR = std::cos(radians), sinR = std::sin(radians);
    // The corner order must match `packed` below, which supplies the texture coordinates by the
    // same index.
    const float local[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        outCorners[i] = x + local[i] * cosR - local[i + 1] * sinR;
        outCorners[i + 1] = y + local[i] * sinR + local[i + 1] * cosR;
    }

    // The same corners in the packed image (v down), then in the page.
    const float packed[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) {
        if (region) region->packedToPage(packed[i], packed[i + 1], outUVs[i], outUVs[i + 1]);
        else { outUVs[i] = packed[i]; outUVs[i + 1] = packed[i + 1]; }
    }
}

void MeshAttachment::updateUVs() {
    auto map = [&](const AtlasRegion* from, float* out) {
        // Comparing i + 1 with the size copes with an empty list, where size() - 1 would wrap
        // around.
        for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
            if (from) from->originalToPage(regionUVs[i], regionUVs[i + 1], out[i], out[i + 1]);
            else { out[i] = regionUVs[i]; out[i + 1] = regionUVs[i + 1]; }
        }
    };
    uvs.resize(regionUVs.size());
    map(region, uvs.data());
    if (!sequence) return;
    sequence->uvs.resize(regionUVs.size() * sequence->frames());
    for (size_t f = 0; f < sequence->frames(); ++f) map(sequence->regions[f], &sequence->uvs[f * regionUVs.size()]);
}

const Attachment* Skin::find(int slot, std::string_view name) const {
    if (slot < 0 || size_t(slot) >= slots_.size()) return nullptr;
    const auto& map = slots_[size_t(slot)];
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

Attachment* Skin::findMutable(int slot, std::string_view name) {
    // The tables hold const pointers even to owned attachments, hence the cast. In a combined skin
    // the change reaches the skin that lent the attachment.
    return const_cast<Attachment*>(std::as_const(*this).find(slot, name));
}

bool Skin::add(int slot, std::unique_ptr<Attachment> attachment) {
    if (slot < 0 || size_t(slot) >= slots_.size()) return false;
    // The entry is made before the move below, which leaves `attachment` empty. On a duplicate
    // name the existing entry stays.
    if (!slots_[size_t(slot)].try_emplace(attachment->name, attachment.get()).second) return false;
    owned_.push_back(std::move(attachment));
    return true;
}

void Skin::addSkin(const Skin& other) {
    for (size_t slot = 0; slot < slots_.size() && slot < other.slots_.size(); ++slot) {
        // Only pointers are copied; ownership stays with `other`.
        for (const auto& [name, attachment] : other.slots_[slot]) slots_[slot].insert_or_assign(name, attachment);
    }
    auto merge = [](std::vector<int>& into, const std::vector<int>& from) {
        for (int i : from) {
            // Keeps the order of first arrival: {1, 4} merged with {4, 2} gives {1, 4, 2}.
            if (std::find(into.begin(), into.end(), i) == into.end()) into.push_back(i);
        }
    };
    merge(bones, other.bones);
    merge(ikConstraints, other.ikConstraints);
    merge(transformConstraints, other.transformConstraints);
    merge(pathConstraints, other.pathConstraints);
}

const std::string* Skin::nameOf(int slot, const Attachment* attachment) const {
    if (!attachment || slot < 0 || size_t(slot) >= slots_.size()) return nullptr;
    const auto& map = slots_[size_t(slot)];
    const auto it = map.find(attachment->name);
    // Comparing pointers rejects a different attachment held under the same name. The result
    // points at the table's key, so it must not outlive the skin.
    return it != map.end() && it->second == attachment ? &it->first : nullptr;
}

}  // namespace engine::skeleton
