#pragma once
// The baby on stage: created from the shared skeleton, placed, dressed for the scene, its props
// hidden, its idle started; and its four touch zones, laid out from one table, with the
// reactions they trigger.
//
//   baby = BabyStage::place(this, {.position = {win.width / 2 - 15, -10},
//                                  .outfit = BabyStage::Outfit::dress(5, true),
//                                  .props = BabyStage::Props::allExcept({"1_1", "Toy_Thumb_handle", "u_wear"}),
//                                  .idleLoops = 2});
//   zones = BabyStage::addZones(this, 0);                  // the hub's and the kitchen's places
//   ...
//   if (BabyStage::reactToZones(zones, touchPoint, baby)) return;   // in touch-ended
#include <optional>
#include <vector>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

namespace BabyStage {

struct Outfit {
    enum class Kind { Dress, NoDress, KeepFirstDress } kind = Kind::NoDress;
    int number = 0;
    bool underwear = false;
    // Dress `n`, with its underwear when `withUnderwear`.
    static Outfit dress(int n, bool withUnderwear) { return {Kind::Dress, n, withUnderwear}; }
    // Every accessory hidden.
    static Outfit none() { return {Kind::NoDress, 0, false}; }
    // The kitchen's variant: no dress, but dress 1 and its sleeves as the skeleton has them.
    static Outfit keepingFirstDress() { return {Kind::KeepFirstDress, 0, false}; }
};

struct Props {
    enum class Mode { AllExcept, Only } mode = Mode::AllExcept;
    std::vector<const char*> slots;
    // Hides every prop slot but `kept`.
    static Props allExcept(std::vector<const char*> kept) { return {Mode::AllExcept, std::move(kept)}; }
    // Hides exactly `hidden`.
    static Props only(std::vector<const char*> hidden) { return {Mode::Only, std::move(hidden)}; }
    static Props all() { return {Mode::AllExcept, {}}; }
};

struct Staging {
    engine::Vec2 position;
    float scale = 1;
    int z = 0;
    Outfit outfit = Outfit::none();
    Props props = Props::all();
    // How many times "Idle_EB" is queued looping (the menus queue it twice: once before the
    // outfit and once after); 0 leaves the animation to the scene.
    int idleLoops = 0;
    // Whether the baby's animations are written to the log.
    bool logAnimations = true;
};

// A new baby from the skeleton cache, set up as `staging` says and added to `parent`.
engine::SkeletonAnimation* place(engine::Node* parent, const Staging& staging);

// The "Face_Tuch.png" hit areas on the baby: the face, both legs, the left hand (which no scene
// reacts to) and the right hand.
struct Zones {
    engine::Sprite* face = nullptr;
    engine::Sprite* leftLeg = nullptr;
    engine::Sprite* rightLeg = nullptr;
    engine::Sprite* leftHand = nullptr;
    engine::Sprite* rightHand = nullptr;
};
inline constexpr float kZoneCooldown = 2.33f;

// The five zones, in that order, as children of `parent`: where the hub and the kitchen place
// them, `shift` units to the right (the title screen's baby stands 210 units further right).
Zones addZones(engine::Node* parent, float shift);

// Tests face, left leg, right leg and right hand in that order; the first one hit and idle
// cools down for 2.33 s, plays its sound and makes the baby react. Returns whether one acted.
bool reactToZones(const Zones& zones, engine::Vec2 point, engine::SkeletonAnimation* baby);

}  // namespace BabyStage
