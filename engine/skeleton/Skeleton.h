#pragma once
// One posable instance of a SkeletonData: the current local pose of every bone, the colour,
// attachment and deformation of every slot, the draw order, and the world transforms worked out
// from them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Color.h"
#include "base/Math.h"
#include "skeleton/SkeletonData.h"

namespace engine::skeleton {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // False for a skin-required bone the current skin does not bring (or below one): it is not
    // posed, and its slots are not drawn.
    bool active = true;

    // The local pose, set by animations and by the game.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;

    // The world transform, valid after Skeleton::updateWorldTransform: bone space to skeleton
    // space is (x, y) -> (a x + b y + worldX, c x + d y + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    // The direction of the bone's x axis in skeleton space, in degrees.
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    void setToSetupPose();

private:
    friend class Skeleton;
    // The local transform the world transform was computed from: the pose's, changed by the
    // constraints.
    float appliedX_ = 0, appliedY_ = 0, appliedRotation_ = 0, appliedScaleX_ = 1, appliedScaleY_ = 1;
    float appliedShearX_ = 0, appliedShearY_ = 0;
    // The part of the parent's transform this bone takes on (per its Inherit mode).
    float pa_ = 1, pb_ = 0, pc_ = 0, pd_ = 1;
};

struct Slot {
    const SlotData* data = nullptr;
    Color4F color;
    const Attachment* attachment = nullptr;
    // Offsets for the attachment's vertex values from a deform timeline; empty for none.
    std::vector<float> deform;
    // The frame of the attachment's image sequence shown; -1 for its setup frame.
    int sequenceIndex = -1;

    const Color4F& getColor() const { return color; }
    void setColor(const Color4F& c) { color = c; }
    // Changing the attachment drops the deformation of the previous one.
    void setAttachment(const Attachment* a);
    void setToSetupPose(const Skeleton& skeleton);
};

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    bool active = true;  // false while skin-required and not brought by the skin
    float mix = 1;
    float softness = 0;
    bool bendPositive = true;
    bool stretch = false, compress = false;
};

// The simulated lag of a physics constraint: offsets of the pose and their velocities, in
// skeleton units (x, y) and per bone length (rotate and shearX in radians, scaleX as a factor).
struct PhysicsConstraint {
    const PhysicsConstraintData* data = nullptr;
    bool active = true;
    float mix = 1;
    // Starts over from the bone's current pose with no lag: the next pose is unconstrained.
    void reset() { state = {}; }

    struct Spring {
        float offset = 0, velocity = 0;
    };
    struct State {
        bool started = false;
        float lastX = 0, lastY = 0;  // where the bone was at the last step
        float pending = 0;           // time not yet stepped
        Spring x, y, rotate, scaleX, shearX;
    } state;
};

struct TransformConstraint {
    const TransformConstraintData* data = nullptr;
    bool active = true;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
};

struct PathConstraint {
    const PathConstraintData* data = nullptr;
    bool active = true;
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
};

class Skeleton {
public:
    // `data` must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& getData() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return data_; }

    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    std::vector<IkConstraint>& getIkConstraints() { return ik_; }
    std::vector<TransformConstraint>& getTransformConstraints() { return transform_; }
    std::vector<PathConstraint>& getPathConstraints() { return path_; }
    // Slot indices in the order they are drawn, back to front.
    std::vector<int>& getDrawOrder() { return drawOrder_; }
    const std::vector<int>& getDrawOrder() const { return drawOrder_; }

    // By name, through a hash map; null when there is none.
    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const { return data_->findSlot(name); }
    IkConstraint* findIkConstraint(std::string_view name);
    std::vector<PhysicsConstraint>& getPhysicsConstraints() { return physics_; }
    // Lets `delta` seconds pass for the physics constraints: the next updateWorldTransform steps
    // them by whole steps of their rate, keeping the rest for later (at most a quarter of a
    // second is caught up). Without it, they keep their lag and nothing moves them.
    void update(float delta);
    TransformConstraint* findTransformConstraint(std::string_view name);
    PathConstraint* findPathConstraint(std::string_view name);

    // The whole setup pose: bones, slots (colour and attachment) and draw order.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // World transforms from the local pose, then the constraints in their order.
    void updateWorldTransform();

    // The skeleton's colour tints every slot.
    const Color4F& getColor() const { return color_; }
    void setColor(const Color4F& c) { color_ = c; }

    // Where the root sits and how the whole skeleton is scaled (negative to mirror).
    void setPosition(float x, float y) { x_ = x; y_ = y; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    float getX() const { return x_; }
    float getY() const { return y_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Switches skin. Slots showing an attachment of the old skin get the new skin's attachment
    // of the same name, when it has one; with no skin before, slots get their setup attachment
    // from the new skin. An empty name goes back to no skin. False for an unknown name.
    bool setSkin(std::string_view name);
    // Switches to a new skin holding everything of the named skins, later ones winning for an
    // attachment of the same slot and name, named `name`. False, and nothing changed, when a
    // name is unknown. The skeleton keeps the combined skin while it shows it.
    bool setCombinedSkin(std::string_view name, const std::vector<std::string>& skins);
    const Skin* getSkin() const { return skin_; }

    // The attachment of that name for the slot: from the current skin, else the default skin.
    const Attachment* getAttachment(int slot, std::string_view name) const;
    // Shows the named attachment on the named slot ("" for none). False, and nothing changed,
    // when the slot or the attachment does not exist.
    bool setAttachment(std::string_view slot, std::string_view attachment);

private:
    void switchSkin(const Skin* next);
    // Which skin-required bones and constraints the current skin brings.
    void updateActive();
    void updateBone(Bone& bone);
    // Recomputes the world transform of `root` and of every bone below it.
    void updateSubtree(int root);
    void applyIk(const IkConstraint& ik);
    void applyTransform(const TransformConstraint& constraint);
    void applyTransformWorld(const TransformConstraint& constraint, Bone& bone, const Bone& target);
    void applyTransformLocal(const TransformConstraint& constraint, Bone& bone, const Bone& target);
    void applyPath(const PathConstraint& constraint);
    void applyPhysics(PhysicsConstraint& constraint);
    // Sets the bone's applied local transform to what gives its current world transform.
    void updateAppliedTransform(Bone& bone);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<IkConstraint> ik_;
    std::vector<TransformConstraint> transform_;
    std::vector<PathConstraint> path_;
    std::vector<PhysicsConstraint> physics_;
    std::vector<float> pathScratch_;  // world vertices, lengths and positions of one path constraint
    std::vector<int> drawOrder_;
    std::vector<uint8_t> dirty_;  // scratch for updateSubtree
    const Skin* skin_ = nullptr;
    std::unique_ptr<Skin> combinedSkin_;  // the skin of setCombinedSkin, while shown
    Color4F color_;
    float x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1;
};

// The world positions (x, y pairs, vertexCount of them) of a mesh's or bounding box's vertices
// on a slot, deformed by the slot's deform offsets. `out` must hold 2 * vertexCount floats.
void computeWorldVertices(const Skeleton& skeleton, const Slot& slot,
                          const VertexAttachment& attachment, float* out);
// The four corners of a region attachment on a bone, in world space.
void computeWorldVertices(const Bone& bone, const RegionAttachment& region, float out[8]);
// Where a point attachment on a bone is, and the world direction it points in, in degrees.
Vec2 computeWorldPosition(const Bone& bone, const PointAttachment& point);
float computeWorldRotation(const Bone& bone, const PointAttachment& point);

// An angle in radians brought into (-pi, pi], so that a constraint turns a bone the short way.
float wrapRadians(float radians);
// Turns a bone's world axes (a, b, c, d) by `radians`, counter-clockwise; its position stays.
void rotateWorldAxes(Bone& bone, float radians);

}  // namespace engine::skeleton
