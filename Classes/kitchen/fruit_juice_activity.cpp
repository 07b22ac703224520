// The juice bar's activity: pouring the water, emptying the plate, closing the jar, mixing,
// pouring the juice and the baby drinking, driven by the three touch handlers.
#include <string>
#include <vector>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "base/Random.h"
#include "kit/BabyRig.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/SoundAction.h"
#include "kitchen/fruit_juice.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::act;
using patterns::opacityNow;
using patterns::scaleNow;

namespace {

constexpr const char* kPutSound = "Put.mp3";
constexpr const char* kPourSound = "juice_pauring.mp3";
constexpr const char* kMixerSound = "mixer.mp3";
constexpr const char* kDrinkSound = "JuiceDrink.mp3";
constexpr const char* kHappySound = "happay.mp3";
constexpr const char* kBabbleSound = "babyTlk.mp3";
// How long each sound may play (its action's duration).
constexpr double kPourCue = 2, kPourTail = 1;
// The two slurps add up to 1.67 + 1 = 2.67 seconds, the same as kDrinking, so the squeal starts
// just when the glass is empty and heads home.
constexpr double kSlurp = 1.67, kLastSlurp = 1, kSqueal = 0.55, kBabble = 1.42;

// ---- where the objects live
constexpr Vec2 kGlassHome{780, 207.5f};
// The glass, lid and counter homes repeat the positions used in buildGlass and buildBlender. If
// one side changes alone, an object let go glides to a different place from where it first stood.
constexpr Vec2 kLidHome{630, 126.5f};
constexpr Vec2 kJarOnCounter{456, 231};
constexpr Vec2 kJarOnMixer{239, 525};
// The jar coming back from the mixer is set down when its base touches this spot.
constexpr Rect kCounterSpot{456, 230, 180, 40};
constexpr Vec2 kOffStage{-500, -500};

// ---- draw order while carried or pouring
constexpr int kGlassBackCarried = 2, kGlassFrontCarried = 4;
constexpr int kGlassBackPouring = 1, kGlassFrontPouring = 20;
constexpr int kPlateCarried = 4;
constexpr int kBaseCarried = 6, kJarCarried = 8;
constexpr int kBlenderBehindGlass = 1;
constexpr int kGlassBackToBaby = 5, kGlassFrontToBaby = 7;
// The stream's order lies between the glass's back and front, so the juice is seen falling inside
// the glass.
constexpr int kGlassBackFilling = 2, kJuiceStreamFilling = 5, kGlassFrontFilling = 8;

// ---- pouring the water
constexpr Vec2 kWaterPourAt{545, 450};
// As long as the glass takes to tilt, so stream, sound and rising level begin when the tilt is
// complete.
constexpr float kPourStarts = 0.3f;
constexpr float kGlassTilt = 70;
constexpr float kGlassTiltTime = 0.3f;
constexpr float kWaterPours = 4;
constexpr float kWaterStreamOpen = 0.1f;
constexpr float kWaterStreamLength = 0.5f;  // y scale of the stream while it runs
// 0.3 + 4.1 = 4.4 seconds, the moment the stream hides after 0.3 + 0.1 + 4.
constexpr float kWaterRises = 4.1f;
constexpr float kWaterFrame = 0.8f;
constexpr int kWaterFrames = 6;
constexpr Vec2 kGlassParked{725, 500};
constexpr Vec2 kWaterParked{780, 500.5f};
constexpr float kParkTime = 0.5f;
constexpr float kParkedScale = 0.8f;
constexpr float kStripArrives = 5;
// The glass is upright again after 0.3 + 4 + 0.3 = 4.6 seconds and then leaves its home. The plate
// starts for that same place at this moment, and both arrive at 5.1.
constexpr float kPlateArrives = 4.6f;
constexpr float kSlideTime = 0.5f;
constexpr Vec2 kStripShown{0, 590};

// ---- emptying the plate
constexpr Vec2 kPlateEmptiesAt{570, 408};
constexpr float kPlateTilt = -20;
constexpr float kPlateTiltTime = 0.2f;
// Shared by both halves of the fall: the pieces leave the plate in this time, and their
// counterparts in the jar appear after it.
constexpr float kPiecesFall = 0.22f;
constexpr Vec2 kPlateGone{570, -400};
constexpr float kPlateLeaves = 0.3f;
constexpr float kStripGoneY = 1800;
constexpr Vec2 kPiecesSlideTo{0, 40};  // on the plate, where the pieces slide off
constexpr Vec2 kJarPieceEntry{60, 190};
constexpr Vec2 kJarPieceSlots[fruit_juice::kPieceCount] = {{50, 50}, {100, 50}, {40, 105}, {90, 105}, {65, 160}};
constexpr float kJarPieceSettles = 0.2f;
constexpr uint8_t kJarPieceOpacity = 190;

// ---- on the mixer
constexpr Vec2 kMixerDropHint{242.5f, 416};
constexpr float kFittedLidOnMixerY = -95;
// Must equal kFittedLidY in fruit_juice.cpp, so that the lid sits as it did before the mixer.
constexpr float kFittedLidOnCounterY = 120.5f;
constexpr float kMixTime = 6;
// The gap lies between 0.15 and 0.3 seconds. Six rounds of gap and hop take 3.9 to 4.8 seconds and
// the fade 0.2 more, so the pieces are gone before the 6 seconds of mixing end.
constexpr float kPieceHopGap = 0.15f;  // plus up to as much again, drawn for each piece
constexpr float kPieceHop = 0.5f;
constexpr float kPieceHopHeight = 30;
constexpr unsigned kPieceHopJumps = 2;
constexpr unsigned kPieceHops = 6;
constexpr float kPieceFade = 0.2f;
constexpr float kMixingFrame = 0.2f;

// ---- pouring the juice
constexpr Vec2 kLidLiftedAt{447, 324};
constexpr float kLidHop = 0.2f;
constexpr float kLidHopHeight = 50;
constexpr Vec2 kLidGone{630, -350};
constexpr float kLidLeaves = 0.3f;
constexpr float kJuiceStreamLength = 0.3f;
constexpr float kJuiceStreamRuns = 3;
constexpr float kJuiceRises = 2.8f;
constexpr float kJarJuiceDrains = 3.2f;
// The sum of the blender's moves in pourJuice: 0.1 + 0.1 + 0.1 + 3.2 + 0.1 + 0.2 = 3.8. The glass
// can be taken once the blender has left, so a change to one of those times belongs here too.
constexpr float kJuiceGlassReady = 3.8f;
constexpr float kBlenderLifts = 0.1f;
constexpr Vec2 kBlenderOverGlass{649, 419.5f};
constexpr float kBlenderTilt = 70;
constexpr float kBlenderHolds = 3.2f;
constexpr Vec2 kBlenderGone{649, -300};
constexpr float kBlenderLeaves = 0.2f;
constexpr float kGlassSettles = 0.1f;

// ---- drinking
constexpr float kDrinking = 2.67f;
constexpr float kFaceBusyWhileDrinking = 5;
constexpr float kGlassReturns = 0.3f;

}  // namespace

// ---------------------------------------------------------------------------------- touches

bool fruit_juice::onTouchBegan(Touch*, Event*) {
    // Something is still gliding home. A new drag now would fight with that movement.
    if (DragHome::touchesRefused(background)) return false;
    using patterns::hits;

    // The tests pair a hit with a progress mark, so an object whose turn has not come lets the
    // touch fall through to the next one. At most one branch runs for a touch.
    if (hits(glassFront, touchPoint) && patterns::markedByOpacity(glassFront, kWaterGlassFull)) {
        dropHint->setPosition(pourTarget->getPosition());
        pickUp(kWaterGlass);
        glassBack->setLocalZOrder(kGlassBackCarried);
        glassFront->setLocalZOrder(kGlassFrontCarried);
    } else if (hits(lid, touchPoint) && patterns::markedByOpacity(lid, kLidReady)) {
        pickUp(kLid);
    } else if (hits(plate, touchPoint) && patterns::markedByOpacity(plate, kPlateLoaded)) {
        pickUp(kPlate);
        plate->setLocalZOrder(kPlateCarried);
    } else if (hits(blenderJar, touchPoint) && patterns::markedByTag(blenderJar, kJarReachable)) {
        // The same jar is dragged before mixing and tapped after it; its opacity tells which.
        if (patterns::markedByOpacity(blenderJar, kJarForMixer)) {
            pickUp(kJarToMixer);
            blenderBase->setLocalZOrder(kBaseCarried);
            blenderJar->setLocalZOrder(kJarCarried);
        } else if (patterns::markedByOpacity(blenderJar, kJarMixed)) {
            pourJuice();
        }
    } else if (hits(blenderBase, touchPoint) && patterns::markedByOpacity(blenderBase, kBaseMixed)) {
        // On the mixer the jar itself is locked, so the touch passes the jar's test and reaches
        // the base, which switchOff has marked as mixed.
        pickUp(kJarToCounter);
        blenderBase->setLocalZOrder(kBaseCarried);
        blenderJar->setLocalZOrder(kJarCarried);
    } else if (hits(glassBack, touchPoint) && patterns::markedByOpacity(glassBack, kJuiceGlassFull)) {
        // The full juice glass is recognised by its back. The front keeps the opacity 254 from the
        // water, so the first test can no longer match it.
        pickUp(kJuiceGlass);
        blenderJar->setLocalZOrder(kBlenderBehindGlass);
        blenderBase->setLocalZOrder(kBlenderBehindGlass);
        glassBack->setLocalZOrder(kGlassBackToBaby);
        glassFront->setLocalZOrder(kGlassFrontToBaby);
    }
    // Accepted even if nothing was picked up, because the back button, the mixer switch and the
    // baby's face are handled when the touch ends.
    return true;
}

void fruit_juice::onTouchMoved(Touch*, Event*) {
    if (draggedObject != kNothing) DragHome::carry(this, carried(), touchPoint);
}

void fruit_juice::onTouchEnded(Touch*, Event*) {
    // There is no return here, so an object still held is sent home as usual.
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Food_Level, SceneExit::kBackButton);
    // These three are settled before the switch is asked, so letting go of them can never count as
    // a tap on it. The face reacts only when nothing was held and the switch did not act.
    if (draggedObject == kPlate || draggedObject == kLid || draggedObject == kWaterGlass) return returnCarried();
    if (flipSwitch()) return;
    if (draggedObject == kJuiceGlass || draggedObject == kJarToCounter || draggedObject == kJarToMixer)
        return returnCarried();
    reactToFace();
}

void fruit_juice::pickUp(Dragged what) {
    KitchenKit::takeHold(hand, dropHint);
    draggedObject = what;
}

// Describes the current drag: the nodes that move together, their home, the target node or,
// failing that, a target area, and the method to run on arrival. Those methods reset
// draggedObject, so the release that follows finds nothing to send home.
fruit_juice::Carried fruit_juice::carried() const {
    switch (draggedObject) {
        case kWaterGlass:
            return {{glassBack, glassFront, waterInGlass}, kGlassHome, pourTarget, {}, &fruit_juice::pourWater};
        case kLid: return {{lid}, kLidHome, dropHint, {}, &fruit_juice::closeJar};
        // The plate's home is the glass's, because pourWater slid it to the place the glass had
        // left.
        case kPlate: return {{plate}, kGlassHome, pourTarget, {}, &fruit_juice::emptyPlate};
        case kJarToMixer:
            return {{blenderBase, blenderJar}, kJarOnCounter, dropHint, {}, &fruit_juice::setJarOnMixer};
        case kJarToCounter:
            // No target node for this drag: the counter area kCounterSpot takes its part.
            return {{blenderBase, blenderJar}, kJarOnMixer, nullptr, kCounterSpot, &fruit_juice::setJarOnCounter};
        case kJuiceGlass: return {{glassBack, glassFront}, kGlassHome, dropHint, {}, &fruit_juice::feedBaby};
        case kNothing: break;
    }
    return {};
}

void fruit_juice::returnCarried() {
    // carried() depends on draggedObject, so the record must be read before the reset.
    DragHome::sendHome(background, dropHint, carried());
    draggedObject = kNothing;
}

// ---------------------------------------------------------------------------------- the water

void fruit_juice::pourWater() {
    // All the actions below start together and are matched by their durations alone. A changed
    // time in one of them has to be followed up in the others.
    dropHint->setVisible(false);
    draggedObject = kNothing;
    for (Sprite* node : {glassBack, glassFront, waterInGlass}) node->setPosition(kWaterPourAt);
    glassBack->setLocalZOrder(kGlassBackPouring);
    glassFront->setLocalZOrder(kGlassFrontPouring);

    // Two cues of 2 seconds after the 0.3 of tilting end at 4.3, when the glass begins to turn
    // upright.
    glassFront->runAction(seq(delay(kPourStarts), repeat(SoundAction::create(kPourSound, kPourCue), 2)));
    glassFront->setOpacity(kWaterGlassPoured);
    waterStream->runAction(seq(delay(kPourStarts), scaleTo(kWaterStreamOpen, {1, kWaterStreamLength}),
                               delay(kWaterPours), hide()));
    // Back and front get equal actions of their own, since neither is the other's child and they
    // would drift apart otherwise.
    for (Sprite* glass : {glassBack, glassFront})
        glass->runAction(seq(rotateBy(kGlassTiltTime, -kGlassTilt), delay(kWaterPours),
                             rotateBy(kGlassTiltTime, kGlassTilt), moveTo(kParkTime, kGlassParked),
                             scaleNow(kParkedScale, kParkedScale)));
    fruitStrip->runAction(seq(delay(kStripArrives), moveTo(kSlideTime, kStripShown)));

    std::vector<std::string> emptying;
    for (int i = 1; i <= kWaterFrames; ++i) emptying.push_back(numbered("g_Water_%d.png", i));
    // The water is hidden at 4.3 seconds, before the glass rights itself, and makes the rest of
    // the way unseen. The picture sequence beside it would last 6 * 0.8 = 4.8 seconds, so it is in
    // its last frame by then.
    waterInGlass->runAction(seq(rotateBy(kGlassTiltTime, -kGlassTilt), delay(kWaterPours), hide(),
                                rotateBy(kGlassTiltTime, kGlassTilt), moveTo(kParkTime, kWaterParked),
                                scaleNow(kParkedScale, kParkedScale)));
    waterInGlass->runAction(animate(std::move(emptying), kWaterFrame));

    plate->runAction(seq(delay(kPlateArrives), spawn(moveTo(kSlideTime, kGlassHome), scaleTo(kSlideTime, 1))));
    waterLevel->runAction(seq(delay(kPourStarts), progressTo(kWaterRises, 100)));
}

// ---------------------------------------------------------------------------------- the fruit

void fruit_juice::emptyPlate() {
    dropHint->setVisible(false);
    playEffect(kPutSound);
    // Takes the strip away, so that no other fruit can be chosen once this one is in the jar.
    fruitStrip->setPositionY(kStripGoneY);

    plate->setPosition(kPlateEmptiesAt);
    plate->setOpacity(kPlateEmptied);
    plate->runAction(seq(rotateBy(kPlateTiltTime, kPlateTilt), delay(kPiecesFall), rotateTo(0, 0),
                         moveTo(kPlateLeaves, kPlateGone)));
    // The lid becomes draggable only after the pieces have left the plate, together with the hint
    // that asks for it.
    lid->runAction(seq(delay(kPiecesFall), call([this] { SetIndication(); }), opacityNow(kLidReady)));
    draggedObject = kNothing;

    const std::string bit = numbered("Pics_%d_3.png", fruitNumber());
    // Two sets of sprites make one fall: the plate's pieces slide off and hide, and new ones with
    // the jar's picture appear at its mouth and settle in their slots. They are the jar's children
    // at z -1, so they are seen behind its front and travel with it.
    for (int i = 0; i < kPieceCount; ++i) {
        if (platePieces[i]) platePieces[i]->runAction(seq(moveTo(kPiecesFall, kPiecesSlideTo), hide()));
        Sprite* piece = Sprite::create(bit);
        piece->setPosition(kJarPieceEntry);
        piece->setVisible(false);
        blenderJar->addChild(piece, -1);
        piece->runAction(seq(delay(kPiecesFall), show(), moveTo(kJarPieceSettles, kJarPieceSlots[i]),
                             opacityNow(kJarPieceOpacity)));
        // Kept so that switchOn can make the pieces hop and fade.
        jarPieces[i] = piece;
    }
}

void fruit_juice::closeJar() {
    dropHint->setVisible(false);
    playEffect(kPutSound);
    // Has to come before SetIndication: the guide's step for the mixer aims at the drop hint but
    // does not place it.
    dropHint->setPosition(kMixerDropHint);
    // With the tag set and the opacity still 255, onTouchBegan now lets the jar be dragged to the
    // mixer.
    blenderJar->setTag(kJarReachable);
    lid->setOpacity(kLidWaiting);
    // The loose lid goes out of sight while its twin inside the jar takes its place.
    lid->setPosition(kOffStage);
    fittedLid->setVisible(true);
    draggedObject = kNothing;
    SetIndication();
}

// ---------------------------------------------------------------------------------- the mixer

void fruit_juice::setJarOnMixer() {
    dropHint->setVisible(false);
    playEffect(kPutSound);
    blenderBase->setPosition(kJarOnMixer);
    blenderJar->setPosition(kJarOnMixer);
    // Neither jar nor base can be taken while mixing: the jar is locked here, and the base gets
    // its mark in switchOff.
    blenderJar->setTag(kJarLocked);
    blenderBase->setTexture("Back.png");
    blenderJar->setTexture("Front.png");
    fittedLid->setPosition(blenderJar->getContentSize().width / 2, kFittedLidOnMixerY);
    // The juice is still fully transparent, so the picture can change unnoticed before switchOn
    // fades it in.
    juiceInJar->setTexture(numbered("Juice_Mixing_%d.png", fruitNumber()));
    // Arms the switch: flipSwitch refuses taps without this tag.
    mixerSwitch->setTag(kSwitchOnMixer);
    waterLevel->setSprite(Sprite::create("Water_Mixing.png"));
    SetIndication();
    draggedObject = kNothing;
}

bool fruit_juice::flipSwitch() {
    // The idle test blocks taps during the mixing, since switchOn leaves a 6 second action running
    // on the switch. Its end sets the mark that makes the next tap switch off.
    if (!patterns::hits(mixerSwitch, touchPoint) || !patterns::markedByTag(mixerSwitch, kSwitchOnMixer) ||
        !patterns::isIdle(mixerSwitch))
        return false;
    // Once switched off the switch takes no more taps, so a drag let go over it still goes home.
    if (patterns::markedByOpacity(mixerSwitch, kSwitchOff)) switchOn();
    else if (patterns::markedByOpacity(mixerSwitch, kSwitchMixed)) switchOff();
    else return false;
    return true;
}

void fruit_juice::switchOn() {
    // The hand is hidden, not stopped, and the guide does not advance: after the mixing time it
    // shows up again at the same switch for the second tap.
    hand->setVisible(false);
    playEffect(kPutSound);
    // The sound loops until switchOff stops it by this handle.
    mixerSound = AudioEngine::getInstance()->playEffect(kMixerSound, true, 1.0f, 0.0f, 1.0f);
    mixerLight->setTexture("Mixchar_On.png");
    for (Sprite* piece : jarPieces) {
        if (!piece) continue;
        // A gap of its own for each piece keeps them from hopping in step. The jump has no net
        // distance, so a piece lands where it started.
        const float gap = kPieceHopGap + kPieceHopGap * Random::random0To1();
        piece->runAction(seq(repeat(seq(delay(gap), jumpBy(kPieceHop, {0, 0}, kPieceHopHeight, kPieceHopJumps)),
                                    kPieceHops),
                             fadeTo(kPieceFade, 0)));
    }
    // Water out and juice in over the same 6 seconds make a single change of colour.
    waterLevel->runAction(fadeTo(kMixTime, 0));
    juiceInJar->runAction(fadeTo(kMixTime, 255));
    mixingEffect->setOpacity(255);
    mixingEffect->runAction(forever(animate({"Juice_Mixing_Effect_1.png", "Juice_Mixing_Effect_2.png"}, kMixingFrame)));
    hand->runAction(seq(delay(kMixTime), show()));
    mixerSwitch->runAction(seq(delay(kMixTime), opacityNow(kSwitchMixed)));
}

void fruit_juice::switchOff() {
    AudioEngine::getInstance()->stopEffect(mixerSound);
    // The hint for the switch ends before SetIndication starts the one for the jar's way back.
    HandHint::stop(hand);
    SetIndication();
    playEffect(kPutSound);
    // Opens the drag back to the counter through the base, as the jar stays locked.
    blenderBase->setOpacity(kBaseMixed);
    mixerLight->setTexture("Mixchar_Off.png");
    mixerSwitch->setOpacity(kSwitchDone);
    // The effect's animation runs forever and would go on unseen if it were merely hidden.
    mixingEffect->stopAllActions();
    mixingEffect->setVisible(false);
}

void fruit_juice::setJarOnCounter() {
    dropHint->setVisible(false);
    blenderBase->setPosition(kJarOnCounter);
    blenderJar->setPosition(kJarOnCounter);
    fittedLid->setPosition(blenderJar->getContentSize().width / 2, kFittedLidOnCounterY);
    blenderBase->setTexture("Down.png");
    blenderJar->setTexture("up.png");
    blenderBase->setOpacity(kBaseIdle);
    // Tag and opacity together now mean that a tap on the jar pours the juice.
    blenderJar->setTag(kJarReachable);
    blenderJar->setOpacity(kJarMixed);
    SetIndication();
    log("Select_Fruit %d", chosenFruit);
    juiceInJar->setTexture(numbered("Juice_Jar_%d.png", fruitNumber()));
    draggedObject = kNothing;
}

// ---------------------------------------------------------------------------------- the juice

void fruit_juice::pourJuice() {
    HandHint::stop(hand);
    playEffect(kTapSound);

    // The loose lid appears above the jar as the fitted one vanishes, so the lid seems to hop off
    // to its home before it drops out of the scene.
    lid->setPosition(kLidLiftedAt);
    fittedLid->setVisible(false);
    lid->runAction(seq(jumpTo(kLidHop, kLidHome, kLidHopHeight, 1), moveTo(kLidLeaves, kLidGone)));
    // Locked at once, so a second tap cannot start the pouring again.
    blenderJar->setTag(kJarLocked);
    blenderJar->setOpacity(kJarPoured);

    // The chosen fruit picks both the level's picture and the stream's tint: fruit 5 takes
    // 5Juice.png and juiceColours[4].
    juiceLevel->setSprite(Sprite::create(numbered("%dJuice.png", fruitNumber())));
    juiceLevel->setPercentage(0);
    glassBack->setLocalZOrder(kGlassBackFilling);
    juiceStream->setLocalZOrder(kJuiceStreamFilling);
    glassFront->setLocalZOrder(kGlassFrontFilling);

    // 0.3 + 2 + 1 = 3.3 seconds, the moment the stream hides after 0.3 + 3.
    glassFront->runAction(seq(delay(kPourStarts), repeat(SoundAction::create(kPourSound, kPourCue), 1),
                              SoundAction::create(kPourSound, kPourTail)));
    juiceStream->runAction(seq(delay(kPourStarts), scaleNow(1, kJuiceStreamLength), delay(kJuiceStreamRuns), hide()));
    juiceStream->setColor(juiceColours[fruitNumber() - 1]);
    juiceLevel->runAction(progressTo(kJuiceRises, 100));
    juiceInJar->runAction(fadeTo(kJarJuiceDrains, 0));
    // The glass can be dragged from here on, and the guide's last step moves the drop hint to the
    // baby.
    glassBack->runAction(seq(delay(kJuiceGlassReady), opacityNow(kJuiceGlassFull), call([this] { SetIndication(); })));
    // The three short moves reach the full tilt at 0.3 seconds, when the stream starts. The tilt
    // is held until 3.5, a little longer than the stream runs.
    for (Sprite* part : {blenderJar, blenderBase})
        part->runAction(seq(delay(kBlenderLifts), moveTo(kBlenderLifts, kBlenderOverGlass),
                            rotateBy(kBlenderLifts, kBlenderTilt), delay(kBlenderHolds), rotateTo(kBlenderLifts, 0),
                            moveTo(kBlenderLeaves, kBlenderGone)));
    // Brings the parked glass home at full size within 0.1 seconds, in time for the juice.
    for (Sprite* glass : {glassBack, glassFront})
        glass->runAction(spawn(moveTo(kGlassSettles, kGlassHome), scaleTo(kGlassSettles, 1)));
}

void fruit_juice::feedBaby() {
    BabyRig::play(baby, {"Drink", "Happy", "Random2"}, "Idle");
    // Keeps a tap on the face from replacing the drinking animation with "Face_Touch".
    patterns::startCooldown(faceZone, kFaceBusyWhileDrinking);

    dropHint->setVisible(false);
    // The glass snaps to the drop hint, which the last guide step has put at the baby.
    glassBack->setPosition(dropHint->getPosition());
    glassFront->setPosition(dropHint->getPosition());
    // Straw, sinking level and the glass's stay at the baby all last kDrinking, so the glass goes
    // home empty and without its straw.
    straw->runAction(seq(show(), delay(kDrinking), hide()));
    juiceLevel->runAction(progressTo(kDrinking, 0));
    glassBack->runAction(seq(SoundAction::create(kDrinkSound, kSlurp), SoundAction::create(kDrinkSound, kLastSlurp),
                             SoundAction::create(kHappySound, kSqueal), SoundAction::create(kBabbleSound, kBabble)));
    // Back to the idle mark, so the empty glass cannot be taken to the baby again.
    glassBack->setOpacity(kJuiceGlassIdle);
    for (Sprite* glass : {glassBack, glassFront})
        glass->runAction(seq(delay(kDrinking), moveTo(kGlassReturns, kGlassHome)));
    draggedObject = kNothing;
}
