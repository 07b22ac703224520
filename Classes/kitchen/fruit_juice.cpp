// The juice bar: its nodes, the fruit choice, the guide and the baby's idle and face reaction.
// The drags, the mixer and the drinking are in fruit_juice_activity.cpp.
#include "kitchen/fruit_juice.h"

#include <string>

#include "action/Builders.h"
#include "base/Random.h"
#include "kit/BabyRig.h"
#include "kit/BabyStage.h"
#include "kit/HandHint.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kitchen/KitchenCritters.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

// ---- the baby
constexpr Vec2 kBabyPosition{500, 90};
constexpr float kBabyScale = 0.8f;
constexpr int kBabyDress = 5;
constexpr float kFaceReaction = 1.67f;  // "Face_Touch" plays this long before the idle resumes
// The juice scene's idle: "Idle_EB" every third entry, otherwise "Random" one time in four and
// "Idle_EB" twice, the second looping, the rest.
const BabyRig::IdlePlaylist kJuiceIdlePlaylist{500, {{"Idle_EB"}}, {{"Idle_EB"}, {"Idle_EB", true}}, {{"Random"}}};
// One key for the delayed return to the idle, so unschedule in reactToFace cancels exactly the
// timer that scheduleOnce set there.
constexpr const char* kIdleKey = "Idle";

// ---- the fruit strip
constexpr Vec2 kStripParked{-1500, 590};
constexpr float kStripHeight = 170;
// Wide enough for ten buttons: the last is centred at 70 + 9 * 120 = 1150, which leaves 150 to its
// right. More fruits or a wider spacing need a wider inner size.
constexpr Size kStripInner{1300, 50};
constexpr int kStripZ = 10;
constexpr Vec2 kFirstFruit{70, 115};
constexpr float kFruitSpacing = 120;
constexpr float kFruitPress = 0.2f;
constexpr float kFruitPressDepth = 0.8f;

// ---- the plate and its fruit
constexpr float kPlateShrink = 0.65f;     // of the fit scale
constexpr float kPourTargetShrink = 0.2f; // of the fit scale
constexpr float kPiecesDropHeight = 40;   // above the plate's centre, where new pieces appear
constexpr int kPieceZ = 1;
// In plate coordinates. Index i is the place of platePieces[i].
constexpr Vec2 kPlatePieces[fruit_juice::kPieceCount] = {{65, 80}, {145, 100}, {220, 120}, {100, 70}, {205, 70}};
// Fruits 3, 4 and 9 lay their last two pieces closer together.
constexpr Vec2 kPlatePiecesClose[fruit_juice::kPieceCount] = {{65, 80}, {145, 100}, {220, 120}, {115, 70}, {185, 80}};
bool laysPiecesClose(int fruit) { return fruit == 3 || fruit == 4 || fruit == 9; }

// ---- the glass and the jar
constexpr float kStrawRise = 40;
constexpr float kFittedLidY = 120.5f;
constexpr Vec2 kWaterStreamAt{90, 320};
constexpr Vec2 kBarMidpoint{0.5f, 0};  // the level bars fill upwards from the bottom middle
// Juice colour (the juice stream's tint) of fruit n, at index n - 1.
constexpr Color3B kJuiceColours[fruit_juice::kFruitCount] = {
    {217, 167, 16}, {236, 216, 155}, {224, 0, 16},  {90, 50, 182},  {214, 228, 146},
    {255, 108, 1},  {239, 149, 7},   {230, 206, 71}, {205, 40, 61}, {254, 0, 103},
};

// ---- the guide
constexpr float kLidHintRise = 60;
// With the pour target at {538, 350} the hint lands at {458, 350}, straight above the jar, which
// stands at x 456.
constexpr Vec2 kLidDropShift{-80, 0};   // the lid's drop hint, from the pour target
constexpr Vec2 kTapHintShift{30, -30};  // a tap hint's hand, from what it points at
constexpr Vec2 kMixerDropHint{456, 231};
constexpr Vec2 kBabyDropHint{512.5f, 324.5f};
constexpr Vec2 kGlassHintShift{20, 0};

// The fit scale, times `factor` on both axes.

}  // namespace

// ---------------------------------------------------------------------------------- set-up

void fruit_juice::buildScene() {
    // The builders run first because what follows works on their nodes: the blink and the fish
    // tank, dressBaby, and SetIndication, whose guide points at the glass, the blender, the plate
    // and the helpers.
    buildKitchen();
    buildFruitStrip();
    buildBlender();
    buildGlass();
    buildHelpers();
    KitchenCritters::blink(lionEyesClosed);
    KitchenCritters::startFishTankShow(fishTank);
    // Copies the table into the scene, because pourJuice is in another source file and cannot see
    // this file's unnamed namespace. Fruit n keeps index n - 1.
    for (int n = 1; n <= kFruitCount; ++n) juiceColours[n - 1] = kJuiceColours[n - 1];
    dressBaby();
    // Shows guide step 0, the water glass. The later steps are shown by the activity itself
    // whenever one of its stages is done.
    SetIndication();
    Idle();
}

void fruit_juice::buildKitchen() {
    const Size win = Stage::get().designSize();
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&fruit_juice::background, {"Bg2.png", {win.width / 2, win.height / 2}}},
        {&fruit_juice::backButton, {"Main_Level.png", {70 - ip, 700}, Scale::fit(), 100}},
    });
    NodeRows::addDecorations(this, {
        {"Main_Owen.png", {280, 530}, Scale::by(0.35f)},
        {"Main_Owen_Door.png", {250, 530}, Scale::by(0.35f)},
        {"BakingSoda_Open.png", {850, 520}, Scale::by(0.45f)},
        {"Flour.png", {760, 530}, Scale::by(0.65f)},
        {"Sugar.png", {670, 520}, Scale::by(0.45f)},
    });

    fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(80, 460);
    addChild(fishTank);

    NodeRows::addRows(this, {
        {&fruit_juice::chairBack, {"BirthdayChair_Back.png", {win.width / 2 - 14, win.height / 2 - 40}}},
    });
    baby = BabyStage::place(this, {.position = kBabyPosition,
                                   .scale = kBabyScale,
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, false),
                                   .props = BabyStage::Props::all(),
                                   .logAnimations = false});
    // The face zone is invisible and serves as a touch area. It also carries the cooldown that
    // reactToFace and feedBaby start on it, so both share one lock on the baby's face reaction.
    NodeRows::addRows(this, {
        {&fruit_juice::faceZone, {"BirthdayGift_2.png", {502.5f, 505.5f}, Scale::by(1.1f), 0, {.visible = false}}},
        {&fruit_juice::table, {"Table11.png", {517.5f, 16.5f}}},
        {&fruit_juice::lion, {"Lion_3_1.png", {1023.5f, 682.5f}}},
        {&fruit_juice::lionFace, {"Lion_face_3_2.png", {1022, 683}}},
        {&fruit_juice::lionEyesClosed, {"Lion_eye_off_3_3.png", {1024, 685}}},
        {&fruit_juice::mixer, {"Mixchar.png", {237.5f, 266}}},
        {&fruit_juice::mixerLight, {"Mixchar_Off.png", {237.5f, 266}}},
    });
}

// Builds the strip off the left edge. pourWater slides it to x 0 once the water is in the jar, and
// emptyPlate lifts it out of the scene, which ends the choice of fruit.
void fruit_juice::buildFruitStrip() {
    const Size win = Stage::get().designSize();
    fruitStrip = ui::ScrollView::create();
    fruitStrip->setContentSize({win.width, kStripHeight});
    fruitStrip->setInnerContainerSize(kStripInner);
    fruitStrip->setDirection(ui::ScrollView::Direction::Horizontal);
    fruitStrip->setBounceEnabled(true);
    fruitStrip->setScrollBarEnabled(false);
    fruitStrip->setTouchEnabled(true);
    fruitStrip->setPosition(kStripParked);
    addChild(fruitStrip, kStripZ);

    // The fruit number ties picture, tag and array slot together. For k = 3 the button shows
    // thumb_3.png, has tag 203, stands at x 70 + 2 * 120 = 310 and goes into fruitButtons[2].
    for (int k = 1; k <= kFruitCount; ++k) {
        const std::string picture = numbered("thumb_%d.png", k);
        ui::Button* button = ui::Button::create(picture, picture);
        button->setPosition(kFirstFruit + Vec2(kFruitSpacing * float(k - 1), 0));
        button->setTag(kFruitTagBase + k);
        button->addTouchEventListener([this](Ref* sender, ui::TouchEventType type) { thumb_presd(sender, type); });
        fruitStrip->addChild(button);
        fruitButtons[k - 1] = button;
    }
}

// Base and jar are two siblings at the same spot, so code that moves one has to move the other
// too. Water, juice, fitted lid and mixing effect are children of the jar and travel with it.
void fruit_juice::buildBlender() {
    NodeRows::addRows(this, {
        {&fruit_juice::blenderBase, {"Down.png", {456, 231}}},
        {&fruit_juice::blenderJar, {"up.png", {456, 231}, Scale::fit(), 0, {.tag = kJarLocked}}},
    });
    // Taken from the jar's own size, so the jar must exist before its contents are placed.
    const float jarMiddle = blenderJar->getContentSize().width / 2;
    waterLevel = KitchenKit::addRisingBar(blenderJar, "Water_Jar.png", -1, kBarMidpoint, 0);
    // The z of -1 draws these behind the jar's own picture. The juice starts fully transparent and
    // is faded in by switchOn while the water fades out.
    NodeRows::addRows(this, blenderJar, {
        {&fruit_juice::waterStream, {"Water_Flow_1.png", kWaterStreamAt, Scale::by(1), -1}},
        {&fruit_juice::fittedLid, {"top.png", {jarMiddle, kFittedLidY}, Scale::fit(), -1, {.visible = false}}},
        {&fruit_juice::juiceInJar, {"Juice_Jar_1.png", {jarMiddle, 0}, Scale::by(1), -1, {.opacity = 0}}},
    });
    // With the anchor at its top right corner the stream keeps its upper end in place and grows
    // downwards when pourWater opens its y scale from 0.
    waterStream->setAnchorPoint({1, 1});
    waterStream->setScaleY(0);
    // The juice goes in at y 0 first because its height is known only once it exists. Raised by
    // half that height, it stands on the jar's bottom edge, and the mixing effect is centred on
    // the same point.
    const float juiceMiddle = juiceInJar->getContentSize().height / 2;
    juiceInJar->setPositionY(juiceMiddle);
    NodeRows::addRows(this, blenderJar, {
        {&fruit_juice::mixingEffect,
         {"Juice_Mixing_Effect_1.png", {jarMiddle, juiceMiddle}, Scale::by(1), -1, {.opacity = 0}}},
    });
    // The loose lid, which the child drags. It is a separate sprite from fittedLid, the jar's
    // child: closeJar and pourJuice swap one for the other.
    NodeRows::addRows(this, {
        {&fruit_juice::lid, {"top.png", {630, 126.5f}}},
    });
}

// The glass is built in layers, with water and juice stream between its back and its front. These
// are siblings, so moving the glass means moving back and front alike.
void fruit_juice::buildGlass() {
    NodeRows::addRows(this, {
        {&fruit_juice::glassBack, {"Juice_Glass_Back.png", {780, 207.5f}}},
        {&fruit_juice::waterInGlass, {"Water11.png", {780, 207.5f}}},
        {&fruit_juice::juiceStream, {"JuiceFlow.png", {780, 307.5f}}},
        {&fruit_juice::glassFront, {"Juice_Glass_Front.png", {780, 207.5f}}},
    });
    juiceStream->setScaleY(0);
    // As children of the glass front, the juice level and the straw follow it to the baby without
    // any code of their own.
    juiceLevel = KitchenKit::addRisingBar(glassFront, "1Juice.png", -1, kBarMidpoint, 0);
    const Size glass = glassFront->getContentSize();
    NodeRows::addRows(this, glassFront, {
        {&fruit_juice::straw,
         {"BabyStraw.png", {glass.width / 2, glass.height / 2 + kStrawRise}, Scale::by(1), -1, {.visible = false}}},
    });
}

void fruit_juice::buildHelpers() {
    // The plate waits far off to the right until pourWater brings it in. The pour target and the
    // mixer switch lie at z -1, below the background: they mark places to drop on or tap, and the
    // switch also carries the mixer's state in its tag and opacity.
    NodeRows::addRows(this, {
        {&fruit_juice::plate, {"plate.png", {2180, 300}, Scale::fitTimes(kPlateShrink), 1, {.tag = kPlateNoFruitYet}}},
        {&fruit_juice::pourTarget, {"Hand_indication.png", {538, 350}, Scale::fitTimes(kPourTargetShrink), -1}},
        {&fruit_juice::mixerSwitch, {"brush.png", {230, 235}, Scale::by(1), -1}},
    });
    // One particle hint serves all drags. Its position is changed from step to step, so code that
    // aims at it relies on the latest setPosition.
    dropHint = HandHint::addDropHint(this, kBabyDropHint, 30, ParticleSystem::PositionType::Grouped);
    NodeRows::addRows(this, {
        {&fruit_juice::hand, {"Hand_indication.png", {230, 235}, Scale::by(1), 30}},
    });
}

// The baby wears dress 5 without its underwear and none of the props.
void fruit_juice::dressBaby() {
    BabyRig::hideProps(baby, {"Back_w", "Back_w2", "Bed", "Full_tub", "Tub_up"});
    baby->setScale(kBabyScale);
    BabyRig::hideProps(baby, {"up_w", "up_w2", "W"});
    BabyRig::resetOutfit(baby, kBabyDress, false);
    BabyRig::hideProps(baby, {"1_1", "2", "Blue", "Bubble_Hand_thumb", "Toy_Thumb_handle", "Eating", "Pillow",
                              "Dress_d", "u_wear", "flower1", "flower2", "flower3", "flower4"});
}

// ---------------------------------------------------------------------------------- the baby

void fruit_juice::Idle() { BabyRig::queueIdlePlaylist(baby, kJuiceIdlePlaylist); }

// Ignored while the face zone is busy, either from the last tap or because feedBaby has reserved
// it for the drinking. The cooldown is as long as the wait for the idle, so a new tap cannot cut
// the reaction short.
bool fruit_juice::reactToFace() {
    if (!patterns::hits(faceZone, touchPoint) || !patterns::isIdle(faceZone)) return false;
    patterns::startCooldown(faceZone, kFaceReaction);
    playEffect(kTapSound);
    // A return to the idle still pending from an earlier tap would break into the new animation.
    unschedule(kIdleKey);
    BabyRig::play(baby, {"Face_Touch"});
    scheduleOnce([this](float) { Idle(); }, kIdleKey, kFaceReaction);
    return true;
}

// ---------------------------------------------------------------------------------- the fruit

void fruit_juice::thumb_presd(Ref* sender, ui::TouchEventType event) {
    // The cast relies on buildFruitStrip attaching this callback to buttons alone. The tag is
    // logged for all touch phases, while the choice is made on release.
    auto* button = static_cast<ui::Button*>(sender);
    log("tag %d", button->getTag());
    if (event != ui::TouchEventType::ENDED) return;

    playEffect(kTapSound);
    button->runAction(seq(scaleTo(kFruitPress, kFruitPressDepth), scaleTo(kFruitPress, 1)));
    // This opacity is the mark onTouchBegan looks for before it lets the plate be dragged.
    plate->setOpacity(kPlateLoaded);
    // Taken by reference, so the slot itself is cleared. Without this step a second choice would
    // pile its pieces on top of the first fruit's.
    for (Sprite*& piece : platePieces) {
        if (piece) plate->removeChild(piece);
        piece = nullptr;
    }
    chosenFruit = button->getTag();
    // The tag is tested before it is set, so the guide moves on to the plate at the first fruit
    // only. Changing the fruit afterwards must not use up another guide step.
    if (!patterns::markedByTag(plate, kPlateFruitChosen)) SetIndication();
    plate->setTag(kPlateFruitChosen);
    create_fruit();
}

// Expects chosenFruit to be set and the old pieces to be gone, since it overwrites the pointers in
// platePieces.
void fruit_juice::create_fruit() {
    const int n = fruitNumber();
    const Size size = plate->getContentSize();
    // For the button tagged 203, n is 3: five sprites of Pics_3_2.png, the last two at {115, 70}
    // and {185, 80} instead of {100, 70} and {205, 70}.
    const Vec2* places = laysPiecesClose(n) ? kPlatePiecesClose : kPlatePieces;
    for (int i = 0; i < kPieceCount; ++i) {
        Sprite* piece = NodeRows::addSprite(
            plate, {numbered("Pics_%d_2.png", n).c_str(), {size.width / 2, size.height / 2 + kPiecesDropHeight},
                    Scale::fit(), kPieceZ});
        piece->setPosition(places[i]);
        platePieces[i] = piece;
    }
}

// ---------------------------------------------------------------------------------- the guide

void fruit_juice::SetIndication() {
    using Step = HandHint::GuideStep;
    // The entries stand in the order of play, and guideStep is the index of the next one.
    // buildScene shows 0, thumb_presd 1, emptyPlate 2, closeJar 3, setJarOnMixer 4, switchOff 5,
    // setJarOnCounter 6 and pourJuice 7. An added or dropped call shifts all later hints. Steps
    // that aim at dropHint without a prepare need it placed beforehand.
    constexpr auto drag = Step::Hint::Drag;
    const Step guide[] = {
        {drag, {glassFront}, {pourTarget}},  // the water glass into the blender
        {drag, {plate}, {pourTarget}},       // the plate into the blender
        // the lid onto the jar
        {.hint = drag, .from = {lid, {0, kLidHintRise}}, .to = {dropHint}, .prepare = [this] {
             dropHint->setPosition(pourTarget->getPosition() + kLidDropShift);
         }},
        {drag, {blenderJar}, {dropHint}},                      // the jar onto the mixer
        {Step::Hint::Tap, {mixerSwitch, kTapHintShift}},       // switch the mixer on
        // the jar back to the counter
        {.hint = drag, .from = {blenderJar}, .to = {dropHint}, .prepare = [this] { dropHint->setPosition(kMixerDropHint); }},
        {Step::Hint::Tap, {blenderJar, kTapHintShift}},        // pour the juice
        // the juice glass to the baby
        {.hint = drag, .from = {glassBack}, .to = {dropHint, kGlassHintShift},
         .prepare = [this] { dropHint->setPosition(kBabyDropHint); }},
    };
    // The step advances only if runGuide reports true; otherwise the next call tries the same
    // entry again.
    if (HandHint::runGuide(hand, guide, guideStep)) ++guideStep;
}
