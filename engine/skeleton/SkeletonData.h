#pragma once
// The loaded, immutable description of a skeleton: its setup pose (bones, slots, IK and
// transform constraints), skins with their attachments, events and animations. Many skeleton instances
// share one SkeletonData.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Color.h"
#include "skeleton/Animation.h"
#include "skeleton/Atlas.h"
#include "skeleton/Attachment.h"

namespace engine::skeleton {

// How much of its parent's world transform a bone takes on. Translation is always inherited.
enum class Inherit : uint8_t {
    Normal,                  // everything
    OnlyTranslation,         // none of the parent's rotation, scale or shear
    NoRotationOrReflection,  // the parent's scale, without its rotation, shear or mirroring
    NoScale,                 // the parent's rotation (and mirroring), without its scale or shear
    NoScaleOrReflection,     // the parent's rotation only
};

enum class BlendMode : uint8_t { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // always an earlier bone; -1 for a root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    bool skinRequired = false;  // posed and drawn only while the skin (or its parent) brings it
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    std::string attachmentName;  // "" for none
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

struct IkConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;  // one bone, or a parent and its child
    int target = 0;
    float mix = 1;
    float softness = 0;
    bool bendPositive = true;
    // Scaling to reach: one bone or the parent of two grows along its length when the target is
    // out of reach (stretch); one bone shrinks when it is nearer (compress); both axes scale
    // alike (uniform).
    bool stretch = false, compress = false, uniform = false;
    bool skinRequired = false;  // applied only while the skin brings it
};

// Moves the constrained bones towards the target bone's transform, each part by its mix: in
// world space or in local space (`local`), to the target's transform (absolute) or by it
// (`relative`), plus the offsets.
struct TransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool local = false, relative = false;
    bool skinRequired = false;
};

enum class PositionMode : uint8_t { Fixed, Percent };
enum class SpacingMode : uint8_t { Length, Fixed, Percent, Proportional };
enum class RotateMode : uint8_t { Tangent, Chain, ChainScale };

// Places the constrained bones one after another along the path attachment shown on the
// target slot: the first at `position` (a length, or a fraction of the path), each next one
// `spacing` further on (per SpacingMode), each turned along the path (tangent) or towards the
// next (chain, chainScale also stretching it to reach), each by its mix.
struct PathConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;  // a slot
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
    bool skinRequired = false;
};

// A bone that lags behind its own movement and springs back: a damped spring, stepped at a
// fixed rate, pulls an offset of its pose back to nothing. The weights say how much of the
// offset each part of the pose (x, y, rotate, scaleX, shearX) takes on.
struct PhysicsConstraintData {
    std::string name;
    int order = 0;
    int bone = 0;
    float x = 0, y = 0, rotate = 0, scaleX = 0, shearX = 0;
    float limit = 5000;     // the fastest movement, per second, that still adds to the lag
    float step = 1 / 60.0f; // seconds per simulation step
    float inertia = 1;      // how much of the bone's movement it lags behind
    float strength = 100;   // the spring's stiffness
    float damping = 1;      // the spring's damping ratio: 1 settles without overshoot, less swings
    float massInverse = 1;
    float wind = 0, gravity = 0;  // constant forces along +x and -y
    float mix = 1;
};

// A constraint in the order they apply, whatever its kind.
struct ConstraintRef {
    enum Kind : uint8_t { Ik, Transform, Path, Physics } kind;
    int index;  // into the list of its kind
};

struct SkeletonData {
    std::string version;  // the editor version that wrote the file, "" when absent
    std::string hash;
    float x = 0, y = 0, width = 0, height = 0;  // the setup pose's bounds, as exported

    std::vector<BoneData> bones;   // parents before children
    std::vector<SlotData> slots;   // in setup draw order
    std::vector<IkConstraintData> ikConstraints;  // by their order
    std::vector<TransformConstraintData> transformConstraints;  // by their order
    std::vector<PathConstraintData> pathConstraints;  // by their order
    std::vector<PhysicsConstraintData> physicsConstraints;  // by their order
    std::vector<ConstraintRef> constraintOrder;  // every constraint, in the order they apply
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<Animation> animations;  // in file order
    // Keeps the atlas (and its textures) alive for the attachments that point into it.
    std::shared_ptr<const Atlas> atlas;

    int findBone(std::string_view name) const { return find(boneIndex, name); }
    int findSlot(std::string_view name) const { return find(slotIndex, name); }
    int findEvent(std::string_view name) const { return find(eventIndex, name); }
    int findIkConstraint(std::string_view name) const { return find(ikIndex, name); }
    int findTransformConstraint(std::string_view name) const { return find(transformIndex, name); }
    int findPathConstraint(std::string_view name) const { return find(pathIndex, name); }
    const Animation* findAnimation(std::string_view name) const {
        const int i = find(animationIndex, name);
        return i < 0 ? nullptr : &animations[size_t(i)];
    }
    const Skin* findSkin(std::string_view name) const {
        const int i = find(skinIndex, name);
        return i < 0 ? nullptr : skins[size_t(i)].get();
    }

    StringMap<int> boneIndex, slotIndex, eventIndex, ikIndex, transformIndex, pathIndex, physicsIndex, animationIndex, skinIndex;

private:
    static int find(const StringMap<int>& map, std::string_view name) {
        const auto it = map.find(name);
        return it == map.end() ? -1 : it->second;
    }
};

}  // namespace engine::skeleton
