/*
 * Puts a baby skeleton into a scene and answers touches on it. A Staging is applied in a fixed
 * order: transform, parent, outfit, props, then idle. The touch zones are separate sprites under
 * whatever parent the caller passes, so they follow the baby only if it is that parent. Nothing is
 * remembered here between calls: the scene keeps the returned pointers and passes them back when a
 * touch ends.
 */
#include "kit/BabyStage.h"

#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneFrame.h"
#include "kit/ScenePatterns.h"

using namespace engine;

namespace BabyStage {

namespace {

constexpr const char* kIdle = "Idle_EB";
constexpr const char* kZonePicture = "Face_Tuch.png";
constexpr float kLimbZoneScale = 0.5f;

void dress(SkeletonAnimation* baby, const Outfit& outfit) {
    switch (outfit.kind) {
        case Outfit::Kind::Dress: BabyRig::resetOutfit(baby, outfit.number, outfit.underwear); break;
        case Outfit::Kind::NoDress: BabyRig::resetOutfit(baby, std::nullopt, false); break;
        case Outfit::Kind::KeepFirstDress: BabyRig::resetOutfitKeepingFirstDress(baby); break;
    }
}

void hideProps(SkeletonAnimation* baby, const Props& props) {
    // The same list has opposite meanings: under Only it names the slots to hide, otherwise the
    // slots to keep. An empty list therefore hides nothing in the first case and every prop in the
    // second.
    if (props.mode == Props::Mode::Only) BabyRig::hideProps(baby, props.slots);
    else BabyRig::hideAllPropsExcept(baby, props.slots);
}

}  // namespace

SkeletonAnimation* place(Node* parent, const Staging& staging) {
    SkeletonAnimation* baby = BabyRig::create();
    baby->setPosition(staging.position);
    baby->setScale(staging.scale);
    parent->addChild(baby, staging.z);
    if (staging.logAnimations) mHelper::printAllAnimation(baby);
    dress(baby, staging.outfit);
    hideProps(baby, staging.props);
    for (int i = 0; i < staging.idleLoops; ++i) baby->addAnimation(0, kIdle, true);
    return baby;
}

Zones addZones(Node* parent, float shift) {
    using NodeRows::Scale;
    const Scale limb = Scale::by(kLimbZoneScale);
    // Sums in double precision, so that a shifted place is the float nearest its true value.
    auto zone = [&](double x, float y, Scale scale) {
        // The sum is rounded to float once, at the end: with a shift of 210 the face lands at
        // 509.83 + 210 = 719.83.
        return NodeRows::addSprite(parent, {kZonePicture, {float(x + shift), y}, scale});
    };
    Zones zones;
    zones.face = zone(509.83, 496.39f, Scale::fit());
    zones.leftLeg = zone(420, 169.99f, limb);
    zones.rightLeg = zone(620, 169.99f, limb);
    zones.leftHand = zone(362.31, 282.85f, limb);
    zones.rightHand = zone(666.47, 290.34f, limb);
    return zones;
}

bool reactToZones(const Zones& zones, Vec2 point, SkeletonAnimation* baby) {
    struct Reaction { Node* zone; const char* sound; const char* animation; };
    const Reaction order[] = {
        {zones.face, "Front_No.mp3", "No"},
        {zones.leftLeg, "babylaugh1.mp3", "Left_Leg_touch"},
        {zones.rightLeg, "babylaugh1.mp3", "Right_Leg_touch"},
        {zones.rightHand, "babylaugh1.mp3", "Right_Hand_touch"},
    };
    for (const Reaction& r : order) {
        // A zone that is hit but still cooling down is passed over, not treated as a miss, so an
        // overlapping zone later in the order can still answer the touch.
        if (!patterns::hits(r.zone, point) || !patterns::isIdle(r.zone)) continue;
        patterns::startCooldown(r.zone, kZoneCooldown);
        SceneFrame::playEffect(r.sound);
        BabyRig::playReaction(baby, r.animation);
        return true;
    }
    return false;
}

}  // namespace BabyStage
