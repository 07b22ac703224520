/*
 * Implements the operations the scenes share, from building a sprite out of a row to testing the
 * baby's zones. Whether a node is busy is kept on the node itself as a running action:
 * startCooldown adds one and isIdle looks for it, so the zones need no timers or flags.
 */
#include "ScenePatterns.h"

#include "BabyRig.h"
#include "SceneFrame.h"
#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace patterns {

namespace {
constexpr float kPressDepth = 0.8f;
constexpr float kPressHalf = 0.3f;
constexpr float kWideBackgroundScaleX = 1.1f;
}  // namespace

void applyScale(Node* node, Scale scale) {
    switch (scale.kind) {
        case Scale::Kind::Fit: SceneFrame::fitToScreen(node); break;
        case Scale::Kind::Factor: node->setScale(scale.factor); break;
        case Scale::Kind::WideFit:
            // The fit comes first because it sets y; the fixed x then replaces the fitted one.
            SceneFrame::fitToScreen(node);
            node->setScaleX(kWideBackgroundScaleX);
            break;
    }
}

Sprite* addSprite(Node* parent, const SpriteRow& row) {
    Sprite* sprite = Sprite::create(row.file);
    sprite->setPosition(row.position);
    applyScale(sprite, row.scale);
    parent->addChild(sprite, row.z);
    return sprite;
}

// A bare delay changes nothing visible, but it counts as a running action until it ends.
void startCooldown(Node* node, float seconds) { node->runAction(delay(seconds)); }

void pressPulse(Node* node) { node->runAction(seq(scaleTo(kPressHalf, kPressDepth), scaleTo(kPressHalf, 1))); }

ParticleSystem* burstAt(Node* parent, const char* plist, Vec2 position) {
    ParticleSystem* burst = ParticleSystem::create(plist);
    burst->setPosition(position);
    parent->addChild(burst);
    return burst;
}

bool reactToBabyZones(const BabyZones& zones, Vec2 point, SkeletonAnimation* baby) {
    struct Zone { Node* node; const char* sound; const char* reaction; };
    const Zone order[] = {
        {zones.face, "Front_No.mp3", "No"},
        {zones.leftLeg, "babylaugh1.mp3", "Left_Leg_touch"},
        {zones.rightLeg, "babylaugh1.mp3", "Right_Leg_touch"},
        {zones.rightHand, "babylaugh1.mp3", "Right_Hand_touch"},
    };
    for (const Zone& zone : order) {
        // A zone that is hit but still cooling down is passed over, so a later zone overlapping it
        // can react instead.
        if (!hits(zone.node, point) || !isIdle(zone.node)) continue;
        startCooldown(zone.node, kBabyZoneCooldown);
        SceneFrame::playEffect(zone.sound);
        BabyRig::playReaction(baby, zone.reaction);
        return true;
    }
    return false;
}

}  // namespace patterns
