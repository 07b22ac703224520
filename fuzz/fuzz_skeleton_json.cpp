// Skeleton JSON of arbitrary bytes: loading never crashes, and whatever loads can be posed,
// animated and turned into geometry without faults. The first byte picks whether a small atlas
// is given (so region lookups are exercised) or none (so every attachment loads and draws
// without a region check stopping the file early). Every skin is shown at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"
#include "skeleton/SkeletonJson.h"

using namespace engine::skeleton;

namespace {

std::shared_ptr<const Atlas> smallAtlas() {
    static const auto atlas = parseAtlas("page.png\nsize: 64, 64\na\nbounds: 0, 0, 16, 16\nb\nbounds: 16, 0, 8, 32\nrotate: 90\n",
                                         "", [](const std::string&) { return AtlasTexture{std::make_shared<int>(1), 64, 64}; });
    return atlas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool withAtlas = data[0] & 1;
    const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto skeletonData = parseSkeletonData(json, withAtlas ? smallAtlas() : nullptr, 1);
    if (!skeletonData) return 0;

    Skeleton skeleton(skeletonData);
    // Every skin combined, so that skin-required bones and constraints come to life.
    std::vector<std::string> skins;
    for (const auto& skin : skeletonData->skins) skins.push_back(skin->getName());
    if (!skins.empty()) skeleton.setCombinedSkin("all", skins);
    skeleton.setSlotsToSetupPose();
    AnimationState state(skeletonData);
    int fired = 0;
    state.setListener([&fired](const StateEvent&) { ++fired; });
    SkeletonGeometry geometry;
    size_t played = 0;
    for (const Animation& animation : skeletonData->animations) {
        if (++played > 8) break;
        state.addAnimation(int(played % 2), animation.name, played % 3 == 0);
    }
    for (int frame = 0; frame < 12; ++frame) {
        state.update(frame % 4 == 3 ? 0.7f : 1.0f / 60);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        buildGeometry(skeleton, geometry);
        (void)computeBounds(skeleton, true);
    }
    for (const SkeletonBatch& batch : geometry.batches) {
        if (batch.firstVertex + batch.vertexCount > geometry.vertices.size() ||
            batch.firstIndex + batch.indexCount > geometry.indices.size()) {
            std::abort();
        }
        for (uint32_t i = 0; i < batch.indexCount; ++i) {
            if (geometry.indices[batch.firstIndex + i] >= batch.vertexCount) std::abort();
        }
    }
    state.clearTracks();
    return 0;
}
