#pragma once
// Skeleton animation on the scene graph.
//
// A SkeletonRenderer owns one parsed skeleton (its data and atlas, loaded at a scale); any number
// of SkeletonAnimation nodes share it, each with its own pose and animation tracks. A node
// updates its tracks every frame while its scene runs, poses its skeleton, and draws the region
// and mesh attachments in draw order with slot colour (the alpha of a slot's colour is what
// shows or hides it), skeleton colour, node colour and opacity, and the slot's blend mode.
//
// A skeleton file that is missing or malformed gives a renderer without data; its nodes are
// empty (they draw nothing and play nothing). A missing atlas still gives working skeleton data
// that poses and animates but shows nothing.
#include <memory>
#include <string>
#include <string_view>

#include "base/Ref.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"

namespace engine {

class SkeletonRenderer : public Ref {
public:
    // Loads the skeleton and its atlas (page images through the texture cache).
    static SkeletonRenderer* create(const std::string& skeletonFile, const std::string& atlasFile, float scale);

    const std::shared_ptr<const skeleton::SkeletonData>& getSkeletonData() const { return data_; }
    const std::string& getSkeletonFile() const { return file_; }
    // The atlas (its pages hold their textures); null when none loaded.
    const skeleton::Atlas* getAtlas() const { return atlas_.get(); }

private:
    SkeletonRenderer() = default;
    std::string file_;
    std::shared_ptr<const skeleton::Atlas> atlas_;
    std::shared_ptr<const skeleton::SkeletonData> data_;
};

class SkeletonAnimation : public Node {
public:
    // A node on shared skeleton data; `file` names it in the dump. Null data gives an empty node.
    static SkeletonAnimation* createWithData(std::shared_ptr<const skeleton::SkeletonData> data,
                                             const std::string& file);
    static SkeletonAnimation* createWithRenderer(const SkeletonRenderer* renderer);

    const char* typeName() const override { return "SkeletonAnimation"; }
    std::string assetFile() const override { return file_; }
    // The dump shows the tracks (current animation, loop, entries queued) and every slot's alpha.
    void writeDumpFields(JsonWriter& out) const override;

    bool isEmpty() const { return !skeleton_; }
    // Null for an empty node.
    skeleton::Skeleton* getSkeleton() { return skeleton_.get(); }
    skeleton::AnimationState* getState() { return state_.get(); }
    const skeleton::SkeletonData* getSkeletonData() const { return data_.get(); }

    // ---- tracks (false when the node is empty or the animation unknown)
    bool setAnimation(int track, std::string_view name, bool loop);
    bool addAnimation(int track, std::string_view name, bool loop, float delay = 0);
    void clearTrack(int track);
    void clearTracks();
    void setTimeScale(float scale);

    // ---- slots
    skeleton::Slot* findSlot(std::string_view name);

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // The box around every region and mesh attachment shown, hidden slots included.
    Rect getLocalBounds() const override;

    // Tracks the dump reports: 0 up to this.
    static constexpr int kDumpedTracks = 8;

private:
    SkeletonAnimation(std::shared_ptr<const skeleton::SkeletonData> data, std::string file);

    std::shared_ptr<const skeleton::SkeletonData> data_;
    std::string file_;
    std::unique_ptr<skeleton::Skeleton> skeleton_;
    std::unique_ptr<skeleton::AnimationState> state_;
    skeleton::SkeletonGeometry geometry_;
    std::vector<Vertex> vertices_;  // the geometry in the renderer's form, reused every frame
};

}  // namespace engine
