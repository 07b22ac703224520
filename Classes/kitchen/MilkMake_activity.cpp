// The milk bottle's activity: pouring the water, pouring the powder, putting the top on,
// shaking the bottle and the baby drinking, driven by the touch handlers.
#include "action/Builders.h"
#include "kit/BabyRig.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/ScenePatterns.h"
#include "kit/SoundAction.h"
#include "kitchen/MilkMake.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using patterns::opacityNow;
using patterns::scaleNow;

namespace {

constexpr const char* kPourSound = "MilkFlow.mp3";
constexpr const char* kPowderSound = "Flor_Pouring.mp3";
constexpr const char* kShakeSound = "BottalShake.mp3";
constexpr const char* kDrinkSound = "JuiceDrink.mp3";
constexpr const char* kHappySound = "happay.mp3";
constexpr const char* kBabbleSound = "babyTlk.mp3";
constexpr const char* kSetHandKey = "SetHand";

// ---- where the objects go
constexpr Vec2 kTopTarget{227, 314};
constexpr Vec2 kBabyTarget{508.5f, 337};
constexpr int kCarriedZ = 7;

// ---- pouring the water
constexpr Vec2 kGlassPoursAt{312, 343};
constexpr float kGlassTilt = -60;
constexpr float kGlassTiltTime = 0.1f;
constexpr float kGlassHolds = 3.1f;
constexpr float kGlassReturns = 0.2f;
constexpr float kPourStarts = 0.1f;
// Together 3.1, the same as kGlassHolds.
constexpr double kPourCue = 1.78, kPourTail = 1.32;
constexpr float kStreamOpens = 0.1f;
constexpr float kStreamLength = 0.35f;  // y scale of the stream while it runs
constexpr float kStreamRuns = 3;
constexpr float kWaterStarts = 0.2f;
constexpr float kGlassEmpties = 2.8f;
constexpr float kBottleFills = 3;
// The 3.3 s wait plus the 0.3 s drop of the thumbnails, so the hint comes as the row lands.
constexpr float kFlavourHintAfter = 3.6f;
constexpr float kThumbsArrive = 3.3f;
constexpr float kThumbsDrop = 0.3f;
constexpr float kThumbsShownY = 700;

// ---- pouring the powder
constexpr float kThumbsGoneY = 950;
constexpr Vec2 kBoxPoursAt{291, 351};
constexpr float kBoxTilt = -70;
constexpr float kBoxTiltTime = 0.1f;
// Two pictures of 0.15 s, looped four times, give 1.2 s: as long as the box holds its tilt.
constexpr float kPowderFrame = 0.15f;
constexpr unsigned kPowderLoops = 4;
constexpr float kBoxHolds = 1.2f;
constexpr float kBoxGoneY = -300;
constexpr float kBoxLeaves = 0.4f;
constexpr float kPowderSoundStarts = 0.1f;
constexpr double kPowderPours = 1.2;
constexpr float kTopReadyAfter = 1.6f;
constexpr float kPowderSettles = 0.6f;

// ---- shaking
constexpr float kShakeTilt = 8;
constexpr float kShakeSwing = 0.3f;
constexpr unsigned kShakes = 3;
constexpr float kShakeHop = 1.2f;
constexpr float kShakeHopHeight = 20;
constexpr unsigned kShakeHopJumps = 2;
constexpr double kRattle = 0.43;
constexpr unsigned kRattles = 7;
constexpr float kShakenAfter = 3;
constexpr float kPowderDissolves = 3.6f;
constexpr float kMilkColours = 4;
constexpr float kWaterFadesAfter = 2;
constexpr float kWaterFades = 1.6f;

// ---- feeding
constexpr Vec2 kBottleAtMouth{510, 342.5f};
constexpr float kDrinking = 5.34f;
constexpr double kSlurp = 1.67;
constexpr unsigned kSlurps = 3;
constexpr float kBeforeSqueal = 0.15f;
constexpr double kSqueal = 0.55;
constexpr float kBeforeBabble = 1.12f;
constexpr double kBabble = 1.42;
constexpr float kBottleReturns = 0.3f;
constexpr float kNextPulse = 0.2f;
constexpr float kNextPulseDepth = 0.8f;

// The bottle's shake: rocking left and right three times while hopping on the spot.
FiniteTimeAction* rocking() {
    // The turns are absolute, and the last one goes to 0, so the bottle ends upright.
    return repeat(seq(rotateTo(kShakeSwing, -kShakeTilt), rotateTo(kShakeSwing, 0), rotateTo(kShakeSwing, kShakeTilt),
                      rotateTo(kShakeSwing, 0)),
                  kShakes);
}
// With no distance to cover, each jump comes down where it started.
FiniteTimeAction* hopping() { return repeat(jumpBy(kShakeHop, {0, 0}, kShakeHopHeight, kShakeHopJumps), kShakes); }

}  // namespace

// ---------------------------------------------------------------------------------- touches

bool MilkMake::onTouchBegan(Touch*, Event*) {
    // Refused while an object let go short is still gliding home, which runs as an action on the
    // background.
    if (DragHome::touchesRefused(background)) return false;
    using patterns::hits;

    // The first match wins, so at most one object is taken per touch. The opacity markers decide
    // which stage each object is in: 255 and 254 look alike on screen but let different branches
    // through.
    if (hits(glassFront, touchPoint) && patterns::markedByOpacity(glassFront, kWaterGlassFull)) {
        pickUp(kWaterGlass);
    } else if (hits(flavourBox, touchPoint) && flavourBox->isVisible() && patterns::markedByOpacity(flavourBox, kBoxFull)) {
        // The box has the marker of a full one from the start, even while hidden, so the
        // visibility test in this condition is needed as well.
        pickUp(kFlavourBox);
        flavourBox->setLocalZOrder(kCarriedZ);
    } else if (hits(bottleTop, touchPoint) && bottleTop->isVisible() && patterns::markedByOpacity(bottleTop, kTopReady)) {
        // The place of the drop hint is also the target handed on by carried(), so it must be
        // right before the top is carried: it moves from x 262 to 227, over the bottle.
        dropHint->setPosition(kTopTarget);
        pickUp(kBottleTop);
        bottleTop->setLocalZOrder(kCarriedZ);
    } else if (hits(bottleFront, touchPoint) && patterns::markedByOpacity(bottleFront, kBottleClosed) &&
               patterns::isIdle(bottleFront)) {
        shakeBottle();
    } else if (hits(bottleBack, touchPoint) && patterns::markedByOpacity(bottleBack, kBottleShaken)) {
        pickUp(kMilkBottle);
        // The two halves follow the finger from the first touch; the other objects wait for the
        // first move.
        DragHome::follow({bottleBack, bottleFront}, touchPoint);
    }
    // Accepted even when nothing was hit, because onTouchEnded handles the taps on the buttons,
    // the thumbnails and the packet and gets no call for a refused touch.
    return true;
}

void MilkMake::onTouchMoved(Touch*, Event*) {
    // Reaching the drop hint runs the method named in carried(), which clears draggedObject, so
    // later moves of the same touch carry nothing.
    if (draggedObject != kNothing) DragHome::carry(this, carried(), touchPoint);
}

void MilkMake::pickUp(Dragged what) {
    KitchenKit::takeHold(hand, dropHint);
    draggedObject = what;
}

// Each row gives the nodes that move together, the home they return to, the target and the method
// to run on arrival.
MilkMake::Carried MilkMake::carried() const {
    // The same spot as packetAt in buildGlassAndPacket; if one changes, the box would glide home
    // to the wrong place.
    const Vec2 boxHome{Stage::get().designSize().width / 2, kPacketY};
    switch (draggedObject) {
        case kWaterGlass: return {{glassFront, glassBack}, kGlassHome, dropHint, {}, &MilkMake::pourWater};
        case kFlavourBox: return {{flavourBox}, boxHome, dropHint, {}, &MilkMake::pourPowder};
        case kBottleTop: return {{bottleTop}, kTopHome, dropHint, {}, &MilkMake::closeBottle};
        case kMilkBottle: return {{bottleBack, bottleFront}, kBottleHome, dropHint, {}, &MilkMake::feedBaby};
        case kNothing: break;
    }
    // Both callers check for kNothing first, so this empty value is not carried.
    return {};
}

// ---------------------------------------------------------------------------------- the water

void MilkMake::pourWater() {
    dropHint->setVisible(false);
    // Ends the drag while the finger is still down; otherwise onTouchEnded would send the pouring
    // glass home.
    draggedObject = kNothing;
    glassFront->setPosition(kGlassPoursAt);
    glassBack->setPosition(kGlassPoursAt);
    // Looks the same, but onTouchBegan no longer accepts the glass.
    glassFront->setOpacity(kWaterGlassPoured);

    // An action runs on one node, so the lambda makes a fresh one for each half of the glass. It
    // takes 3.5 s: tilt 0.1, hold 3.1, back upright 0.1, home 0.2.
    auto tiltAndBack = [] {
        return seq(rotateBy(kGlassTiltTime, kGlassTilt), delay(kGlassHolds), rotateTo(kGlassTiltTime, 0),
                   moveTo(kGlassReturns, kGlassHome));
    };
    glassFront->runAction(tiltAndBack());
    glassBack->runAction(
        seq(delay(kPourStarts), SoundAction::create(kPourSound, kPourCue), SoundAction::create(kPourSound, kPourTail)));
    glassBack->runAction(seq(tiltAndBack(), call([this] { SetHand(); })));
    // Open from 0.2 s to 3.2 s, then cut off at once, just as the glass starts to turn upright.
    waterStream->runAction(
        seq(delay(kPourStarts), scaleTo(kStreamOpens, {1, kStreamLength}), delay(kStreamRuns), scaleNow(1, 0)));
    // The glass empties from 0.2 s to 3.0 s while the bottle fills from 0.2 s to 3.2 s.
    waterInGlass->runAction(seq(delay(kWaterStarts), fadeTo(kGlassEmpties, 0)));
    waterLevel->runAction(seq(delay(kWaterStarts), progressTo(kBottleFills, 100)));

    // Raised at once, so that the delayed SetHand calls at 3.5 s and 3.6 s find the new step.
    ++guideStep;  // to kHintFlavour
    scheduleOnce([this](float) { SetHand(); }, kSetHandKey, kFlavourHintAfter);
    for (Sprite* thumb : thumbnails)
        thumb->runAction(seq(delay(kThumbsArrive), moveTo(kThumbsDrop, {thumb->getPositionX(), kThumbsShownY})));
}

// ---------------------------------------------------------------------------------- the powder

void MilkMake::pourPowder() {
    flavourBox->setOpacity(kBoxEmptied);
    // With the row gone, the flavour can't change once its powder is in the bottle.
    for (Sprite* thumb : thumbnails) thumb->setPositionY(kThumbsGoneY);
    dropHint->setVisible(false);
    draggedObject = kNothing;

    flavourBox->setPosition(kBoxPoursAt);
    flavourBox->runAction(rotateBy(kBoxTiltTime, kBoxTilt));
    // The box shows after a flavour has been chosen, so the index runs from 0 to 7.
    const Color3B colour = flavourColours[chosenFlavour - 1];
    powderStream->setColor(colour);
    powderInBottle->setColor(colour);
    powderStream->setScale(1, 1);
    powderStream->runAction(
        seq(animate({"Sugar_Anim_2.png", "Sugar_Anim_1.png"}, kPowderFrame, kPowderLoops), scaleNow(0, 0)));
    // Runs beside the tilt above: upright again from 1.2 s to 1.3 s, then down off the table until
    // 1.7 s. The x is read now, so the box must already stand at its pouring place for it to leave
    // straight down.
    flavourBox->runAction(seq(delay(kBoxHolds), rotateTo(kBoxTiltTime, 0),
                              moveTo(kBoxLeaves, {flavourBox->getPositionX(), kBoxGoneY})));
    flavourBox->runAction(seq(delay(kPowderSoundStarts), SoundAction::create(kPowderSound, kPowderPours)));

    guideStep = kHintTop;
    // The loose top can't be taken before this marker is set, 1.6 s in; the hint for it comes at
    // the same moment.
    bottleTop->runAction(seq(delay(kTopReadyAfter), opacityNow(kTopReady), call([this] { SetHand(); })));
    powderInBottle->runAction(fadeTo(kPowderSettles, 255));
}

// ---------------------------------------------------------------------------------- the top and the shake

void MilkMake::closeBottle() {
    dropHint->setVisible(false);
    bottleTop->setVisible(false);
    fittedTop->setVisible(true);
    draggedObject = kNothing;
    // From now on a tap on the bottle shakes it.
    bottleFront->setOpacity(kBottleClosed);
    ++guideStep;  // to kHintShake
    SetHand();
}

void MilkMake::shakeBottle() {
    playEffect(kTapSound);
    HandHint::stop(hand);
    // Cleared first, so a second tap can't start another shake on top of this one.
    bottleFront->setOpacity(kBottleOpen);

    // Rocking, hopping and rattling run side by side. The back gets its own copies of the first
    // two, so that both halves of the bottle stay together.
    bottleFront->runAction(rocking());
    bottleFront->runAction(hopping());
    bottleFront->runAction(repeat(SoundAction::create(kShakeSound, kRattle), kRattles));
    bottleBack->runAction(rocking());
    bottleBack->runAction(hopping());
    bottleBack->runAction(seq(delay(kShakenAfter), opacityNow(kBottleShaken)));

    powderInBottle->runAction(fadeTo(kPowderDissolves, 0));
    // The bar was built with the picture of flavour 3, so the chosen one has to replace it before
    // the milk fades in.
    milkLevel->setSprite(Sprite::create(numbered("Milk_Bottle_Flavour%d.png", chosenFlavour)));
    milkLevel->setOpacity(0);
    milkLevel->runAction(fadeTo(kMilkColours, 255));

    ++guideStep;  // to kHintFeed
    // The hint for the feeding waits until the water has faded, 3.6 s in, and guideStep has moved
    // on by then.
    waterLevel->runAction(seq(delay(kWaterFadesAfter), fadeTo(kWaterFades, 0), call([this] { SetHand(); })));
    // Makes the baby the target of the next drag, well before the bottle can be taken at 3 s.
    dropHint->setPosition(kBabyTarget);
}

// ---------------------------------------------------------------------------------- the feeding

void MilkMake::feedBaby() {
    bottleBack->setPosition(kBottleAtMouth);
    bottleFront->setPosition(kBottleAtMouth);
    dropHint->setVisible(false);
    draggedObject = kNothing;
    // The back no longer carries the marker of a shaken bottle, so it can't be dragged a second
    // time.
    bottleBack->setOpacity(kBottleWaiting);
    // The bottle can be taken 0.6 s before its hint appears: once the baby drinks, no hint
    // is shown any more, even one still to come.
    guideStep = kGuideOver;
    HandHint::stop(hand);

    BabyRig::play(baby, {"Drink", "Drink", "Full_Happy", "Random2"}, "Idle_EB");

    // The milk runs out in the 5.34 s that the bottle stays at the mouth.
    milkLevel->runAction(seq(delay(0), progressTo(kDrinking, 0)));
    bottleFront->runAction(seq(repeat(SoundAction::create(kDrinkSound, kSlurp), kSlurps), delay(kBeforeSqueal),
                               SoundAction::create(kHappySound, kSqueal), delay(kBeforeBabble),
                               SoundAction::create(kBabbleSound, kBabble)));
    for (Sprite* part : {bottleBack, bottleFront})
        part->runAction(seq(delay(kDrinking), moveTo(kBottleReturns, kBottleHome)));
    // The first pulse brings the button up from scale 0 to 0.8, which is how it appears; after
    // that it swings between 1 and 0.8.
    nextButton->runAction(seq(delay(kDrinking), repeat(seq(scaleTo(kNextPulse, kNextPulseDepth), scaleTo(kNextPulse, 1)),
                                                       HandHint::kEndlessRepeats)));
}
