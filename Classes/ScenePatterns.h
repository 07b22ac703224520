#pragma once
// The patterns the scenes share, each with one home: nodes built from a table row, taps and
// idleness, cooldowns, the press pulse, particle bursts, the baby's touch zones.
#include <initializer_list>
#include <string>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/ParticleSystem.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

namespace patterns {

// ---- building from a node table
// How a table row scales its node: by `fitToScreen`, by a factor, or the room backgrounds'
// x 1.1 with y as `fitToScreen`.
struct Scale {
    enum class Kind { Fit, Factor, WideFit } kind = Kind::Fit;
    float factor = 1;
    static Scale fit() { return {Kind::Fit, 1}; }
    static Scale by(float f) { return {Kind::Factor, f}; }
    static Scale wideFit() { return {Kind::WideFit, 1}; }
};

struct SpriteRow {
    const char* file;
    engine::Vec2 position;
    Scale scale = Scale::fit();
    int z = 0;
};

void applyScale(engine::Node* node, Scale scale);
// A sprite of the row, placed, scaled and added to `parent` at the row's z.
engine::Sprite* addSprite(engine::Node* parent, const SpriteRow& row);

// A row of a scene's node table and the member of the scene that holds its sprite.
template <class Scene>
struct MemberRow {
    engine::Sprite* Scene::*member;
    SpriteRow sprite;
};
// Builds the rows into `scene` in order, each into its member.
template <class Scene>
void addRows(Scene* scene, std::initializer_list<MemberRow<Scene>> rows) {
    for (const MemberRow<Scene>& row : rows) scene->*row.member = addSprite(scene, row.sprite);
}

// ---- taps and state kept on nodes
// A tap on X: the point (in X's parent's space) lies inside X's bounding box.
inline bool hits(const engine::Node* node, engine::Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}
// X is idle: it runs no action.
inline bool isIdle(const engine::Node* node) { return node->getNumberOfRunningActions() == 0; }
// Keeps X busy (not idle) for `seconds`.
void startCooldown(engine::Node* node, float seconds);

// ---- shared animations and effects
// The press pulse of buttons and thumbnails: down to 0.8 and back to 1, 0.3 s each.
void pressPulse(engine::Node* node);
// A particle burst from `plist`, added to `parent` at `position`; nothing removes it.
engine::ParticleSystem* burstAt(engine::Node* parent, const char* plist, engine::Vec2 position);

// ---- the baby's touch zones (face, left leg, right leg, right hand)
inline constexpr float kBabyZoneCooldown = 2.33f;
struct BabyZones {
    engine::Node* face = nullptr;
    engine::Node* leftLeg = nullptr;
    engine::Node* rightLeg = nullptr;
    engine::Node* rightHand = nullptr;
};
// Tests the zones in that order; the first hit and idle one cools down, plays its sound and
// makes the baby react. Returns whether one acted.
bool reactToBabyZones(const BabyZones& zones, engine::Vec2 point, engine::SkeletonAnimation* baby);

}  // namespace patterns
