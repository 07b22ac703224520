/*
 * Runs cake making as a fixed chain of drags: the ingredients, then the blender, then the bowl
 * itself, carried to the oven side. The counter step says what may be picked up, and draggedItem
 * says what the finger holds. A touch swaps the shelf item for its held copy, moves carry that
 * copy until it reaches the hint, and a release before then sends it home. A pour or the mixing
 * ends in ToolComplete, which advances step and has SetFood show the next drag. So step changes
 * when the animation finishes, not when the item is dropped.
 */
#include "party/CakeMake.h"

#include <string>
#include <vector>

#include "action/Builders.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kStepDoneSound = "object_tap_sparkle.mp3";
constexpr const char* kStepDoneBurst = "bl.plist";
constexpr int kStepDoneBurstZ = 8;

// The bowl slides in from the left; touches wait until it stands.
const Vec2 kBowlHome{385, 230};
constexpr float kBowlEntranceTime = 0.3f;
const Vec2 kBowlHintAt{385, 390};
const Vec2 kOvenHintAt{748.5f, 427.5f};
constexpr int kHintZ = 9;
// Where held copies wait while no finger holds them.
const Vec2 kHeldCopyParking{-500, -500};
// The bowl's back can be picked up only while it is fully opaque; it is 254 once it has gone.
constexpr uint8_t kBowlMovable = 255;
constexpr uint8_t kBowlGone = 254;

// What the finger holds draws above the shelf; the bowl's two halves keep their order.
constexpr int kHeldZ = 6;
// While pouring, the held copy goes down from 6 to 1, below the streams at 2 and the bowl's front
// half at 3, so what falls is drawn over the package.
constexpr int kPouringZ = 1;
// The contents are children of the front half, so they travel with it and stay above the back
// half.
constexpr int kCarriedBowlBackZ = 5, kCarriedBowlFrontZ = 6;

// An ingredient snaps when it comes this close to the bowl hint.
constexpr float kSnapReach = 40;

// ---- the hand hints: from the item to the bowl (or from the bowl to the oven side)
const Vec2 kBelowBowlHint{0, -90};
const Vec2 kBelowOvenHint{0, -60};
// By step, flour to the bowl: where the hand starts beside the item, and the seconds of its move.
const Vec2 kHintStartBeside[] = {{}, {}, {30, 0}, {}, {}, {}, {}, {}};
constexpr float kHintTravel[] = {0, 1, 0.75f, 1, 1.2f, 1, 1, 1};

// ---- the pours: the pose at the bowl, the tilt, and the pour's sound
constexpr float kTiltTime = 0.1f;
constexpr float kPourTime = 2;
constexpr float kReturnTime = 0.2f;
// Must match the held copy's run in pour(): 0.1 s tilt, 2 s pour, 0.1 s upright and 0.2 s home
// make 2.4 s. A shorter time would show the item twice, a longer one would leave the shelf empty
// for a moment.
constexpr float kShelfItemBack = 2.4f;
constexpr float kShakeHeight = 40;
constexpr unsigned kShakes = 5;
// Shorter than the 2.2 s until ToolComplete, even with the 0.1 s start delay of the milk, so the
// contents are fully there before the next step begins.
constexpr float kIntoBowlTime = 1.8f;
constexpr float kStreamFrame = 0.1f;
// Two pictures of 0.1 s, ten times, last the 2 s of the pour; the salt gets the same 2 s from two
// pictures of 0.2 s, five times.
constexpr unsigned kStreamLoops = 10;
constexpr float kSaltFrame = 0.2f;
constexpr unsigned kSaltLoops = 5;
constexpr float kPourStartDelay = 0.1f;

struct Pour {
    Vec2 pose;
    float tilt;    // degrees, turned in 0.1 s
    bool shaken;   // shaken in place for the pour instead of held still
    const char* sound;
    float soundDelay;
    double soundLength;
    // The salt sound is played twice at 0.94 s, 1.88 s in all, which stays within the 2 s of
    // shaking.
    unsigned soundTimes;
    bool soundFromShelf;  // played by the shelf item rather than by the held copy
};
// By item, flour to salt.
const Pour kPours[] = {
    {{460, 390}, -50, false, "Flor_Pouring.mp3", kPourStartDelay, 2, 1, false},
    {{233.5f, 336}, 50, false, "Suger_Flour.mp3", kPourStartDelay, 2, 1, false},
    {{485, 390}, -50, false, "MilkFlow.mp3", kPourStartDelay, 1.78, 1, false},
    {{525, 292}, -50, false, "Flor_Pouring.mp3", 0, 1.8, 1, false},
    {{490, 390}, -120, true, "Soalt.mp3", kPourStartDelay, 0.94, 2, true},
};

// ---- the blender
const Vec2 kBlenderOverBowlHint{60, 2};
constexpr float kBlenderJarInset = 28, kBlenderJarDrop = -60;
constexpr float kShakeStep = 0.1f;
const Vec2 kShakeBy{5, 5};
constexpr unsigned kBlenderShakes = 6;
constexpr float kBlenderBack = 2.6f, kShelfBlenderBack = 2.8f;
constexpr float kWhirlFrame = 0.2f, kRestFrame = 0.01f, kMixFrame = 0.3f;
constexpr unsigned kWhirlLoops = 8;
constexpr int kMixFrames = 8;
constexpr double kMixingSoundLength = 2;

// ---- the bowl at the oven side
const Vec2 kAboveOvenHint{0, 20};
constexpr float kBowlAtOvenScale = 0.8f;
constexpr float kToBakingFade = 0.5f;

// ---- wide screens: the shelf items near the right edge move right
constexpr float kBakingSodaWideShift = 100, kFlourAndSaltWideShift = 70;

}  // namespace

// ---- set-up

void CakeMake::buildScene() {
    buildKitchen();
    buildBowl();
    // Must be set before the bowl's entrance ends, since SetFood then reads it to choose the first
    // hint.
    step = kFlour;
    // The items move before the first hint starts, so the hand sets out from their final places.
    // Later returns read the shelf positions afresh and need no shift of their own.
    if (isIphone5) {
        bakingSoda->setPositionX(bakingSoda->getPositionX() + kBakingSodaWideShift);
        flour->setPositionX(flour->getPositionX() + kFlourAndSaltWideShift);
        salt->setPositionX(salt->getPositionX() + kFlourAndSaltWideShift);
    }
}

void CakeMake::buildKitchen() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&CakeMake::background, {"Cake_Bg.png", {win.width / 2, win.height / 2}}},
        {&CakeMake::backButton, {"Main_Level.png", {70 - float(iphonePos), 700}, Scale::fit(), 10}},
        {&CakeMake::shelfBlender, {"Blander_Main.png", {180, 450}, Scale::by(0.85f)}},
        {&CakeMake::heldBlender, {"Blander_Main.png", {-380, -450}, Scale::by(1)}},
    });
    shelfBlender->setRotation(-90);
    // Its position now means a point three quarters across and a quarter up, and that point
    // follows the finger.
    heldBlender->setAnchorPoint({0.75f, 0.25f});
    // Each blender carries its whisk, drawn behind it.
    auto jarUnder = [](Sprite* blender) {
        return Vec2{blender->getContentSize().width / 2 - kBlenderJarInset, kBlenderJarDrop};
    };
    NodeRows::addRows(this, heldBlender, {{&CakeMake::heldBlenderJar, {"Blander_Anim_1.png", jarUnder(heldBlender), Scale::fit(), -1}}});
    NodeRows::addRows(this, shelfBlender, {{&CakeMake::shelfBlenderJar, {"Blander_Anim_1.png", jarUnder(shelfBlender), Scale::fit(), -1}}});

    const Vec2 offScreen{-500, 230};
    NodeRows::addRows(this, {
        {&CakeMake::sugar, {"Sugar.png", {150, 240}}},
        {&CakeMake::flour, {"Flour.png", {777, 280}}},
        {&CakeMake::milk, {"Milk.png", {630, 270}}},
        {&CakeMake::bakingSoda, {"BakingSoda.png", {930, 270}}},
        {&CakeMake::salt, {"Solt.png", {800, 170}}},
        {&CakeMake::heldFlour, {"Flour_Open.png", offScreen, Scale::fit(), 4}},
        {&CakeMake::heldSugar, {"Sugar_Open.png", offScreen, Scale::fit(), 3}},
        {&CakeMake::heldSalt, {"Solt.png", offScreen, Scale::fit(), 3}},
        {&CakeMake::heldMilk, {"Milk_Open.png", offScreen, Scale::fit(), 3}},
        {&CakeMake::heldBakingSoda, {"BakingSoda_Open.png", offScreen, Scale::fit(), 3}},
    });
    // Held where a hand would hold them.
    heldSugar->setAnchorPoint({0.5f, 0.3f});
    heldSalt->setAnchorPoint({0.5f, 0.2f});
    heldBakingSoda->setAnchorPoint({0.2f, 0.3f});
}

void CakeMake::buildBowl() {
    const Vec2 bowlStart{-385, 230};
    NodeRows::addRows(this, {
        {&CakeMake::bowlBack, {"Boul_Back_1.png", bowlStart}},
        {&CakeMake::flourStream, {"Flour_Anim_1.png", {390.5f, 375.5f}, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake::sugarStream, {"Sugar_Anim_1.png", {390.5f, 380.5f}, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake::milkStream, {"Milk_Anim_1.png", {390.5f, 375.5f}, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake::saltGrains, {"Solt_Anim_1.png", {372.5f, 309}, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake::bowlFront, {"Boul_Top_1.png", bowlStart, Scale::fit(), 3}},
    });
    // The streams hang from their top edge.
    for (Sprite* stream : {flourStream, sugarStream, milkStream}) stream->setAnchorPoint({0.5f, 1});

    // What is in the bowl, drawn behind its front half and shown as it is poured in.
    const float b = bowlFront->getContentSize().width;
    NodeRows::addRows(this, bowlFront, {
        {&CakeMake::milkInBowl, {"Main_Milk.png", {b / 2, 90}, Scale::by(1), -1, {.opacity = 0}}},
        {&CakeMake::flourInBowl, {"Main_Flour.png", {b / 2, 40}, Scale::by(0), -1}},
        {&CakeMake::sugarInBowl, {"Main_Sugar.png", {b / 2, 90}, Scale::by(0), -1}},
        {&CakeMake::batter, {"Mix_Anim_1.png", {b / 2, 90}, Scale::by(1), -1, {.opacity = 0}}},
    });
    flourInBowl->setAnchorPoint({0.5f, 0});  // it grows from the bottom of the bowl

    bowlHint = HandHint::addDropHint(this, kBowlHintAt, kHintZ, ParticleSystem::PositionType::Free);
    ovenHint = HandHint::addDropHint(this, kOvenHintAt, kHintZ, ParticleSystem::PositionType::Free);
    NodeRows::addRows(this, {{&CakeMake::hand, {"Hand_indication.png", flour->getPosition(), Scale::by(1), 10, {.visible = false}}}});

    bowlBack->runAction(ease(EaseCurve::BackOut, moveTo(kBowlEntranceTime, kBowlHome)));
    // Both halves make the same move in the same time, so they arrive as one bowl; the front
    // half's sequence then starts the guide.
    bowlFront->runAction(seq(ease(EaseCurve::BackOut, moveTo(kBowlEntranceTime, kBowlHome)), call([this] { SetFood(); })));
}

Sprite* CakeMake::shelfItem(int item) const {
    switch (item) {
        case kFlour: return flour;
        case kSugar: return sugar;
        case kMilk: return milk;
        case kBakingSoda: return bakingSoda;
        case kSalt: return salt;
        case kBlender: return shelfBlender;
        default: return nullptr;
    }
}

Sprite* CakeMake::heldCopy(int item) const {
    switch (item) {
        case kFlour: return heldFlour;
        case kSugar: return heldSugar;
        case kMilk: return heldMilk;
        case kBakingSoda: return heldBakingSoda;
        case kSalt: return heldSalt;
        case kBlender: return heldBlender;
        default: return nullptr;
    }
}

// ---- the guide

void CakeMake::SetFood() {
    if (step < kFlour || step > kBowl) return;
    Sprite* const starts[] = {nullptr, flour, sugar, milk, bakingSoda, salt, shelfBlender, bowlFront};
    const Vec2 to = step == kBowl ? ovenHint->getPosition() + kBelowOvenHint : bowlHint->getPosition() + kBelowBowlHint;
    HandHint::drag(hand, {starts[step]->getPosition() + kHintStartBeside[step], to, kHintTravel[step],
                          HandHint::Reveal::ShowThenWait, HandHint::Loop::Forever});
}

// The common end of the pours and the mixing. The step goes up before SetFood is called, or the
// hand would point at the item just used. After the blender this makes the bowl itself the thing
// to drag.
void CakeMake::ToolComplete() {
    patterns::burstAt(this, kStepDoneBurst, bowlFront->getPosition())->setLocalZOrder(kStepDoneBurstZ);
    playEffect(kStepDoneSound);
    ++step;
    SetFood();
}

// ---- touches

bool CakeMake::onTouchBegan(Touch*, Event*) {
    if (DragHome::touchesRefused(bowlBack)) return false;  // the bowl is still moving
    if (!pickUpIngredient()) pickUpBowl();
    // True even when nothing was picked up, because the back button acts on the release of the
    // touch.
    return true;
}

bool CakeMake::pickUpIngredient() {
    for (int item = kFlour; item <= kBlender; ++item) {
        Sprite* shelf = shelfItem(item);
        // Only the item of the current step can be taken. The visibility test matters during a
        // pour or a glide home: step still names that item, but it stays hidden on the shelf until
        // its copy is back, so it cannot be taken twice.
        if (!patterns::hits(shelf, touchPoint) || item != step || !shelf->isVisible()) continue;
        HandHint::stop(hand);
        playEffect(kTapSound);
        shelf->setVisible(false);
        draggedItem = item;
        Sprite* held = heldCopy(item);
        held->setPosition(touchPoint);
        held->setVisible(true);
        held->setLocalZOrder(kHeldZ);
        bowlHint->setVisible(true);
        return true;
    }
    return false;
}

bool CakeMake::pickUpBowl() {
    // The opacity test blocks a second pick-up after the bowl has reached the oven side, since
    // step stays at kBowl during the fade to the next scene.
    if (!patterns::hits(bowlBack, touchPoint) || !patterns::markedByOpacity(bowlBack, kBowlMovable) || step != kBowl) return false;
    playEffect(kTapSound);
    HandHint::stop(hand);
    ovenHint->setVisible(true);
    bowlBack->setLocalZOrder(kCarriedBowlBackZ);
    bowlFront->setLocalZOrder(kCarriedBowlFrontZ);
    draggedItem = kBowl;
    return true;
}

void CakeMake::onTouchMoved(Touch*, Event*) {
    if (draggedItem == kNone) return;
    if (draggedItem == kBowl) DragHome::follow({bowlBack, bowlFront}, touchPoint);
    else DragHome::follow({heldCopy(draggedItem)}, touchPoint);
    // Tested after the copy has moved, so the snap happens during the drag, without waiting for
    // the finger to lift.
    if (!dropped()) return;

    switch (draggedItem) {
        case kBlender: mixWithBlender(); break;
        case kBowl: takeBowlToOven(); break;
        default: pour(draggedItem); break;
    }
    draggedItem = kNone;  // the finger no longer moves it
}

// Ingredients must come within 40 of the bowl hint at {385, 390}: {385, 425} snaps, {385, 435}
// does not. The blender and the bowl are large, so it is enough that their boxes meet the hint.
// The default case needs a real ingredient, because heldCopy gives null for kNone; onTouchMoved
// returns before that.
bool CakeMake::dropped() const {
    switch (draggedItem) {
        case kBlender: return DragHome::boxesMeet(heldBlender, bowlHint);
        case kBowl: return DragHome::boxesMeet(bowlFront, ovenHint);
        default: return DragHome::within(heldCopy(draggedItem)->getPosition(), bowlHint->getPosition(), kSnapReach);
    }
}

// ---- the pours

void CakeMake::pour(int item) {
    const Pour& how = kPours[item - kFlour];
    Sprite* shelf = shelfItem(item);
    Sprite* held = heldCopy(item);
    bowlHint->setVisible(false);
    held->setPosition(how.pose);
    held->setLocalZOrder(kPouringZ);
    // A jump by {0, 0} goes up and down and ends where it began. The cast gives both branches of
    // the choice one common type.
    FiniteTimeAction* pouring = how.shaken ? static_cast<FiniteTimeAction*>(jumpBy(kPourTime, {0, 0}, kShakeHeight, kShakes))
                                           : delay(kPourTime);
    // The tilt is relative but the return is to angle 0, so the copy ends upright whatever its
    // tilt was. ToolComplete comes before the way home, so the next hint does not wait for it.
    held->runAction(seq(rotateBy(kTiltTime, how.tilt), pouring, rotateTo(kTiltTime, 0), call([this] { ToolComplete(); }),
                        moveTo(kReturnTime, shelf->getPosition()), hide()));
    Node* sounding = how.soundFromShelf ? static_cast<Node*>(shelf) : held;
    sounding->runAction(
        seq(delay(how.soundDelay), repeat(SoundAction::create(how.sound, how.soundLength), how.soundTimes)));
    // The shelf item is hidden during the pour and still has to run this action to bring itself
    // back.
    shelf->runAction(seq(delay(kShelfItemBack), show()));
    fillBowl(item);
}

// Starts what is seen falling and what appears in the bowl. Flour and sugar grow from scale 0,
// while milk and batter fade in. Baking soda borrows the flour stream, which is free by then: it
// stops after 2 s and the step ends at 2.2 s.
void CakeMake::fillBowl(int item) {
    switch (item) {
        case kFlour:
            playStream(flourStream, "Flour_Anim_1.png", "Flour_Anim_2.png");
            flourInBowl->runAction(scaleTo(kIntoBowlTime, 1));
            break;
        case kSugar:
            playStream(sugarStream, "Sugar_Anim_1.png", "Sugar_Anim_2.png");
            sugarInBowl->runAction(scaleTo(kIntoBowlTime, 1));
            break;
        case kMilk:
            playStream(milkStream, "Milk_Anim_1.png", "Milk_Anim_2.png");
            milkInBowl->runAction(seq(delay(kPourStartDelay), fadeTo(kIntoBowlTime, 255)));
            break;
        case kBakingSoda:
            playStream(flourStream, "Flour_Anim_1.png", "Flour_Anim_2.png");
            batter->runAction(fadeTo(kIntoBowlTime, 255));
            break;
        case kSalt:
            // The grains jump with the shaker.
            saltGrains->runAction(seq(delay(kPourStartDelay), jumpBy(kPourTime, {0, 0}, kShakeHeight, kShakes)));
            // A second action beside the jump: one moves the grains, the other shows them and
            // switches their pictures. Both wait 0.1 s, the time the shaker takes to tilt, so
            // grains and shaker jump together.
            saltGrains->runAction(seq(delay(kPourStartDelay), show(),
                                      animate({"Solt_Anim_1.png", "Solt_Anim_2.png"}, kSaltFrame, kSaltLoops), hide()));
            break;
    }
}

void CakeMake::playStream(Sprite* stream, const char* first, const char* second) {
    stream->runAction(seq(show(), animate({first, second}, kStreamFrame, kStreamLoops), hide()));
}

// The batter's pictures set the length of this step: eight at 0.3 s end at 2.4 s and call
// ToolComplete. Shaking, sound, whisk and the way home run beside them as separate actions.
void CakeMake::mixWithBlender() {
    bowlHint->setVisible(false);
    heldBlender->setLocalZOrder(kHeldZ);
    heldBlender->setPosition(bowlHint->getPosition() + kBlenderOverBowlHint);
    heldBlenderJar->setTexture("Blander_Anim_2.png");
    batter->setOpacity(255);

    std::vector<std::string> mix;
    for (int i = 1; i <= kMixFrames; ++i) mix.push_back("Mix_Anim_" + std::to_string(i) + ".png");
    batter->runAction(seq(animate(std::move(mix), kMixFrame), call([this] { ToolComplete(); })));

    const Vec2 down = -kShakeBy;
    // The offsets go to -5, 0, +5 and back to 0, so each round ends where it started and the
    // blender does not drift.
    heldBlender->runAction(repeat(
        seq(moveBy(kShakeStep, down), moveBy(kShakeStep, kShakeBy), moveBy(kShakeStep, kShakeBy), moveBy(kShakeStep, down)),
        kBlenderShakes));
    heldBlender->runAction(seq(delay(kBlenderBack), moveTo(kReturnTime, shelfBlender->getPosition()), hide()));
    heldBlender->runAction(seq(delay(kPourStartDelay), SoundAction::create("mixing.mp3", kMixingSoundLength)));
    heldBlenderJar->runAction(animate({"Blander_Anim_3.png", "Blander_Anim_2.png"}, kWhirlFrame, kWhirlLoops));
    heldBlenderJar->runAction(seq(delay(kBlenderBack), animate({"Blander_Anim_1.png"}, kRestFrame)));
    shelfBlender->runAction(seq(delay(kShelfBlenderBack), show()));
}

// The last step, so ToolComplete is not called and step stays at kBowl. Opacity 254 looks the same
// as 255 but marks the bowl as gone for pickUpBowl. Both halves go to {748.5, 447.5}, where the
// decoration scene also draws the bowl.
void CakeMake::takeBowlToOven() {
    bowlBack->setOpacity(kBowlGone);
    ovenHint->setVisible(false);
    for (Sprite* half : {bowlBack, bowlFront}) {
        half->setPosition(ovenHint->getPosition() + kAboveOvenHint);
        half->setScale(kBowlAtOvenScale);
    }
    changeScene(scenes::CakeMake2, kToBakingFade);
}

// A snap has already set draggedItem to kNone, so only an item let go too early is sent back here.
// The step is unchanged, so the player can pick it up and try again.
void CakeMake::onTouchEnded(Touch*, Event*) {
    if (draggedItem == kBowl) {
        // Let go short of the oven side: both halves glide back to where the bowl stands.
        ovenHint->setVisible(false);
        // One time, taken from the front half, serves both halves, so they stay together on the
        // way.
        const float t = DragHome::glideSeconds(bowlFront->getPosition(), kBowlHome);
        DragHome::glide({{bowlBack, kBowlHome}, {bowlFront, kBowlHome}}, t);
    } else if (draggedItem != kNone) {
        // Let go before the snap: the held copy glides back to its shelf item, which shows again.
        bowlHint->setVisible(false);
        Sprite* held = heldCopy(draggedItem);
        Sprite* shelf = shelfItem(draggedItem);
        const float t = DragHome::glideSeconds(held->getPosition(), shelf->getPosition());
        DragHome::glide({{held, shelf->getPosition()}}, t, [] { return seq(hide(), place(kHeldCopyParking)); });
        // Waits exactly as long as the glide, so the shelf item appears when its copy arrives.
        shelf->runAction(seq(delay(t), show()));
    }
    draggedItem = kNone;
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::BirthdayScreen, SceneExit::kHomeAtOnce);
}
