/*
 * Runs the bath as steps that unlock one another: the bubble toy starts the bubble game, the last
 * pop opens the shampoo and the valve, the shampoo brings the lather, and the lather lets the
 * sponge be picked up to raise the foam, which the shower fades out again. Progress is kept mostly
 * on the nodes: opacity marks a thing as open, busy or used up, the valve's tag tells whether the
 * shower runs, and a running action holds off a second press. onTouchBegan starts every step,
 * while the moved and ended handlers serve only the sponge.
 */
#include "bath/Bathview.h"

#include <string>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "base/Random.h"
#include "kit/BabyRig.h"
#include "kit/BabyStage.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/NumberedNames.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kMusic = "Baby_Bg.mp3";
constexpr float kMusicVolume = 0.02f;
constexpr const char* kTapSound = "tap_button.mp3";

// ---- the node table's exceptions
constexpr float kSmallerOnTheShelf = 0.7f;  // the shelf duck, the shampoo, the water drop, the lather
// Tints the shampoo while it is locked; finishBubbleGame sets it back to white.
constexpr Color3B kLockedGrey{166, 166, 166};
constexpr const char* kHintText = "Tap On Number";
constexpr const char* kHintFont = "FRABK.TTF";
constexpr float kHintFontSize = 35;
constexpr Color4B kHintColour{255, 0, 158, 255};
constexpr int kHintOutline = 3;
// The lower right corner, so the duck's position marks that corner and its nods and scaling turn
// about it.
constexpr Vec2 kTubDuckAnchor{1, 0};
constexpr Vec2 kSpongeParked{1234, 5678};  // the held sponge, until it is picked up

// ---- the bubble game
constexpr Vec2 kBubbleMouth{557, 418};
constexpr Vec2 kBubbleRisen{557, 598};
constexpr float kFirstBubbleDelay = 1;
constexpr float kBubbleInterval = 1.67f;
constexpr float kBubbleGrowSeconds = 0.4f;
constexpr float kBubbleRiseSeconds = 0.5f;
constexpr float kBlowLead = 1;  // the baby starts blowing this long before its bubble grows
// Must stay above kBubbleCount, or PlayBubble would take a real bubble's number for the end.
constexpr int kEndOfBlowing = 11;
constexpr float kHintDelay = 1.4f;
// The random drift of each bubble: four legs, the first shorter.
constexpr int kDriftLegs = 4;
constexpr int kFirstLegMin = 2, kFirstLegMax = 6, kLegMin = 10, kLegMax = 20;
constexpr int kDriftXMin = 50, kDriftXMax = 1000, kDriftYMin = 250, kDriftYMax = 700;
const Vec2 kBubbleGone{1234533, 232435449856.0f};  // far off-screen: a popped bubble takes no further part
constexpr float kFirstNumberX = 252, kNumberSpacing = 60, kNumbersY = 166;
constexpr float kNumbersDropY = -300;
constexpr float kNumbersDropSeconds = 0.5f;

// ---- shampoo, sponge and foam
constexpr Vec2 kShampooHome{91.5f, 683};
constexpr Vec2 kShampooOverHead{459.5f, 538.5f};
constexpr float kShampooCarrySeconds = 1;  // to the head and back
constexpr float kShampooTilt = 60;
constexpr float kShampooTiltSeconds = 0.5f;
constexpr float kShampooPourSeconds = 0.8f;
constexpr float kLatherDelay = 2;
constexpr float kDropDelay = 1.5f;
constexpr float kDropFall = 15;
constexpr float kDropFallSeconds = 0.5f;
constexpr float kDropShrinkSeconds = 0.3f;
constexpr float kIndicationDelay = 4;
constexpr const char* kIndicationKey = "set_indiction";
constexpr Vec2 kIndicationFrom{397, 617.5f};
constexpr Vec2 kIndicationTo{564, 494.5f};
constexpr float kIndicationOutSeconds = 1, kIndicationBackSeconds = 0.5f;
constexpr Vec2 kHandPointerParked{1000, 0};
const Vec2 kHandPointerGone{12345567, 1234567823360.0f};
// Almost transparent, yet the lather still counts as visible, which the sponge tray asks for
// before each pick-up.
constexpr uint8_t kLatherWhileRubbing = 10;
constexpr Vec2 kSpongeBack{372, 654.5f};
constexpr float kSpongeBackSeconds = 0.2f;
constexpr const char* kTrayWithSponge = "Sponge_Drop.png";
constexpr const char* kTrayEmpty = "Sponge__pickup.png";

// ---- toys, shower
constexpr float kTubTripSeconds = 10;
constexpr Vec2 kDuckFar{757.5f, 255.5f}, kDuckNear{392.5f, 268.5f};
constexpr Vec2 kBoatFar{342, 341}, kBoatNear{712, 332};
constexpr float kToyRest = 1;
constexpr float kValveTurnSeconds = 0.5f;
constexpr float kFoamRinseSeconds = 2;



// A tub toy's endless trip: across the tub, turned round, back, turned round again.
Action* tubTrip(Vec2 far, Vec2 near) {
    // A round takes 20 seconds and ends at `near`, unflipped, so the next one can follow without a
    // jump. The boat is built exactly at its near point, the duck 4.5 units from its own.
    return forever(seq(moveTo(kTubTripSeconds, far), flipX(true), moveTo(kTubTripSeconds, near), flipX(false)));
}

}  // namespace

void Bathview::buildScene() {
    changeMusic(kMusic, kMusicVolume);
    buildShelfAndBaby();
    buildTubAndShower();
    buildNumbersAndBubbles();
    // Comes last because it needs both the hand pointer and the position of the bubble toy. It
    // points at (247, 483), 30 to the right of the toy.
    HandHint::tap(handPointer, bubbleToy->getPosition() + Vec2(30, 0), HandHint::Loop::Forever);
}

void Bathview::buildShelfAndBaby() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {{&Bathview::background, {"bg_1350.png", {win.width * 0.5f, win.height * 0.5f}}}});

    hintLabel = Label::createWithTTF(kHintText, kHintFont, kHintFontSize);
    hintLabel->setPosition(win.width * 0.5f + 30, 730);
    hintLabel->setTextColor(kHintColour);
    hintLabel->enableOutline({255, 255, 255, 255}, kHintOutline);
    // toy_bubble schedules its appearance and the first pop takes it away.
    hintLabel->setVisible(false);
    addChild(hintLabel);

    // The home button's z of 10 keeps it above the rows, which stay at z 0.
    NodeRows::addRows(this, {
        {&Bathview::homeButton, {"Main_Level.png", {float(iphonePos) + 950, 700}, Scale::fit(), 10}},
        {&Bathview::bubbleToy, {"Bubble_toy.png", {217, 483}}},
        {&Bathview::spongeTray, {kTrayWithSponge, {376, 678.5f}}},
        {&Bathview::shelfDuck, {"Duck_toy.png", {215.5f, 660.5f}, Scale::fitTimes(kSmallerOnTheShelf)}},
        {&Bathview::shelfBoat, {"boat_toy.png", {87, 470.5f}}},
        {&Bathview::ball, {"Ball_toy.png", {134, 179.5f}}},
        {&Bathview::headTarget, {"head_dummy.png", {539, 510}}},
    });

    baby = BabyStage::place(this, {.position = {win.width * 0.5f + 26, -15},
                                   .outfit = BabyStage::Outfit::none(),
                                   .props = BabyStage::Props::only({"1_1", "2", "Bed", "Blue", "Bubble_Hand_thumb",
                                                                    "Toy_Thumb_handle", "Eating", "Pillow"}),
                                   .idleLoops = 1});
}

// Runs after the baby is placed, so the foam, the toys and the tub front lie over it. The front
// follows the two tub toys in the table, so they float behind it. What belongs to a later step
// starts hidden, at opacity 0 or locked.
void Bathview::buildTubAndShower() {
    bathFoam = patterns::burstAt(this, "bubble_p.plist", {530.5f, 299.5f});
    NodeRows::addRows(this, {
        {&Bathview::foam, {"bububal.png", {548, 463.5f}, Scale::fit(), 0, {.opacity = 0}}},
        {&Bathview::shampoo, {"Shampoo_Bottal.png", kShampooHome, Scale::fitTimes(kSmallerOnTheShelf), 0, {.opacity = kShampooLocked}}},
        {&Bathview::waterDrop, {"waterdrop.png", {528.5f, 560.5f}, Scale::fitTimes(kSmallerOnTheShelf), 0, {.visible = false}}},
        {&Bathview::lather, {"pop04.png", {528.5f, 540.5f}, Scale::fitTimes(kSmallerOnTheShelf), 0, {.visible = false}}},
        {&Bathview::tubDuck, {"Duck_toy.png", {392.5f, 273}, Scale::fit(), 0, {.visible = false}}},
        {&Bathview::tubBoat, {"boat_toy.png", {712, 332}, Scale::fit(), 0, {.visible = false}}},
        {&Bathview::tubFront, {"up_w .png", {529, 286.5f}}},
        {&Bathview::heldSponge, {"Sponge.png", kSpongeParked}},
        {&Bathview::showerHead, {"Shawor.png", {792, 513}}},
    });
    shampoo->setColor(kLockedGrey);
    tubDuck->setAnchorPoint(kTubDuckAnchor);

    showerSpray = patterns::burstAt(this, "pink showar2.plist", {730.5f, 579});
    // The spray is built once and afterwards only shown and hidden by turnValve.
    showerSpray->setVisible(false);
    NodeRows::addRows(this, {
        {&Bathview::valve, {"VAL.png", {865.5f, 366}, Scale::fit(), 0, {.opacity = kValveLocked, .tag = kShowerOff}}},
    });
}

void Bathview::buildNumbersAndBubbles() {
    NodeRows::addRows(this, {
        {&Bathview::numberPanel, {"Number_Penal.png", {523.5f, 162.5f}}},
        {&Bathview::handPointer, {"Hand_indication.png", kIndicationFrom, Scale::fit(), 0, {.visible = false}}},
    });
    // Both arrays are filled from index 1, so that index, picture number and tag agree; number 3,
    // for example, stands at x 252 + 120 = 372. The temporary string lives until addSprite
    // returns, which keeps its c_str valid during the call.
    for (int i = 1; i <= kBubbleCount; ++i)
        panelNumbers[i] = NodeRows::addSprite(
            this, {numbered("Penal_number_%d.png", i).c_str(), {kFirstNumberX + kNumberSpacing * float(i - 1), kNumbersY}});
    for (int i = 1; i <= kBubbleCount; ++i) {
        // At scale 0: each grows when the baby blows it.
        bubbles[i] = NodeRows::addSprite(
            this, {numbered("bubble_%d.png", i).c_str(), kBubbleMouth, Scale::fitTimes(0), 0, {.tag = i}});
    }
}

// ---- touches

bool Bathview::onTouchBegan(Touch*, Event*) {
    // Bubbles are tested first, so they can be popped while the running game shuts out the toys
    // and the bath steps below.
    if (popTappedBubble()) return false;
    if (patterns::hits(homeButton, touchPoint))
        SceneExit::pressAndLeave(this, homeButton, scenes::Main_Level, SceneExit::kHomeAtOnce);
    // The home button's touch still runs the tests below.
    if (patterns::markedByOpacity(background, kBubbleGameRunning)) return false;

    if (patterns::hits(headTarget, touchPoint)) {
        // An odd draw such as 7 plays "Random2", an even one "Random".
        const int r = Random::randomInt(1, 10);
        BabyRig::playReaction(baby, r % 2 == 1 ? "Random2" : "Random");
    }
    // The lather appears only after the shampoo has been used, so this test keeps the sponge from
    // being taken too early.
    if (patterns::hits(spongeTray, touchPoint) && patterns::markedByOpacity(spongeTray, kOpen) && lather->isVisible())
        pickUpSponge();
    // The idle test refuses a press while the bottle is on its way; once it is back it can be used
    // again until the sponge is picked up.
    if (patterns::hits(shampoo, touchPoint) && patterns::isIdle(shampoo) && patterns::markedByOpacity(shampoo, kOpen))
        useShampoo();
    if (patterns::hits(shelfDuck, touchPoint) && shelfDuck->isVisible()) putDuckInTub();
    // A tub toy is on its endless trip and so is not idle again; its opacity tells instead whether
    // it may react.
    if (patterns::hits(tubDuck, touchPoint) && tubDuck->isVisible() && patterns::markedByOpacity(tubDuck, kOpen)) squeakTubDuck();
    if (patterns::hits(shelfBoat, touchPoint) && shelfBoat->isVisible()) putBoatInTub();
    if (patterns::hits(tubBoat, touchPoint) && tubBoat->isVisible() && patterns::markedByOpacity(tubBoat, kOpen)) rockTubBoat();
    if (patterns::hits(ball, touchPoint) && patterns::isIdle(ball)) bounceBall();
    if (patterns::hits(valve, touchPoint) && patterns::isIdle(valve) && patterns::markedByOpacity(valve, kOpen)) turnValve();
    if (patterns::hits(bubbleToy, touchPoint) && patterns::markedByOpacity(bubbleToy, kOpen)) startBubbleGame();
    // Claims the touch, which the sponge needs in order to receive its moves and its release.
    return true;
}

// Each move event with the flag set counts as one rub when the boxes meet, so progress follows the
// number of events and not the distance moved.
void Bathview::onTouchMoved(Touch*, Event*) {
    if (spongeHeld != 1) return;
    heldSponge->setPosition(touchPoint);
    // The tray (showing the empty tray while the sponge is held) against the foam: where the
    // held sponge is does not enter the test.
    if (DragHome::boxesMeet(spongeTray, foam)) rubWithSponge();
}

// Stopping the effects ends the looping rub sound that pickUpSponge started.
void Bathview::onTouchEnded(Touch*, Event*) {
    if (spongeHeld != 1) return;
    // Letting go puts the sponge back, but the step goes on: the flag, the rubs and the foam
    // level stay as they are.
    AudioEngine::getInstance()->stopAllEffects();
    putSpongeBack();
}

// ---- the bubble game

void Bathview::startBubbleGame() {
    playEffect(kTapSound);
    // Rules out a second start, since onTouchBegan asks for an open toy.
    bubbleToy->setOpacity(kUsedUp);
    HandHint::park(handPointer, kHandPointerParked);
    handPointer->setScale(1, 1);
    // Until finishBubbleGame resets this, onTouchBegan goes no further than the bubbles and the
    // home button.
    background->setOpacity(kBubbleGameRunning);
    toy_bubble();
}

// Lays out the whole game in advance as timed actions. `d` is the moment a bubble starts to grow:
// 1 second for the first, then 2.67, 4.34 and so on. The hint shows after 1.4 seconds, just when
// the first bubble is full size.
void Bathview::toy_bubble() {
    bubbleToy->setOpacity(kUsedUp);
    hintLabel->runAction(seq(delay(kHintDelay), show()));

    float d = kFirstBubbleDelay;
    for (int i = 1; i <= kBubbleCount; ++i, d += kBubbleInterval) {
        Sprite* bubble = bubbles[i];
        bubble->runAction(seq(delay(d), scaleTo(kBubbleGrowSeconds, 1), moveTo(kBubbleRiseSeconds, kBubbleRisen)));
        // The first bubble has d = 1, so its delay is 0 and the baby blows at once; a lead longer
        // than kFirstBubbleDelay would make that delay negative.
        bubble->runAction(seq(delay(d - kBlowLead), call([this, i] { PlayBubble(i); })));

        // The drift is drawn once, leg by leg in the order time, x, y; every round reuses it.
        FiniteTimeAction* legs[kDriftLegs];
        for (int k = 0; k < kDriftLegs; ++k) {
            // Separate statements fix the order of the random draws; as arguments of a single call
            // they could be evaluated in another order.
            const float t = float(k == 0 ? Random::randomInt(kFirstLegMin, kFirstLegMax)
                                         : Random::randomInt(kLegMin, kLegMax));
            const float x = float(Random::randomInt(kDriftXMin, kDriftXMax));
            const float y = float(Random::randomInt(kDriftYMin, kDriftYMax));
            legs[k] = moveTo(t, {x, y});
        }
        // The delay is inside the loop, so every round starts with it: the second bubble rests
        // 2.67 seconds before each new drift.
        bubble->runAction(forever(seq(delay(d), legs[0], legs[1], legs[2], legs[3])));
    }
    // After the loop `d` is one interval past the last bubble, so the blowing ends 1.67 seconds
    // after the last blow began. The action runs on the background because a pop stops all actions
    // of its bubble.
    background->runAction(seq(delay(d - kBlowLead), call([this] { PlayBubble(kEndOfBlowing); })));
}

void Bathview::PlayBubble(int n) {
    log("PlayBubble %d", n);
    if (n == kEndOfBlowing) {
        mHelper::hideSlot(baby, "2");
        BabyRig::backToIdle(baby);
        return;
    }
    // Clears what is playing so that the blow starts now instead of queueing behind it.
    baby->clearTracks();
    mHelper::showSlot(baby, "2");
    baby->addAnimation(0, "Bubble", false);
}

// Pops at most one bubble per touch; where bubbles overlap, the lowest number wins.
bool Bathview::popTappedBubble() {
    for (int i = 1; i <= kBubbleCount; ++i) {
        if (!patterns::hits(bubbles[i], touchPoint)) continue;
        popBubble(bubbles[i]);
        return true;
    }
    return false;
}

void Bathview::popBubble(Sprite* bubble) {
    // Also cancels a hint still waiting for its delay, which would otherwise show up after the
    // pop.
    hintLabel->stopAllActions();
    hintLabel->setVisible(false);
    patterns::burstAt(this, "Blast_Creck.plist", bubble->getPosition());
    // The number written on the bubble lights, whichever bubble it is.
    const int t = bubble->getTag();
    // The drift has to stop before the bubble is moved away, or it would bring the bubble back.
    // The burst above had to read the position before this too.
    bubble->stopAllActions();
    bubble->setPosition(kBubbleGone);
    // The range check keeps the tag a valid index into panelNumbers.
    if (t >= 1 && t <= kBubbleCount) panelNumbers[t]->setTexture(numbered("main_number_%d.png", t));
    playEffect("balloon pop.mp3");
    // The count equals the total only at the last pop, so the game is finished once.
    if (++popCount == kBubbleCount) finishBubbleGame();
}

void Bathview::finishBubbleGame() {
    // Lets onTouchBegan reach the toys and bath steps again.
    background->setOpacity(kOpen);
    shampoo->setColor(Color3B::white());
    shampoo->setOpacity(kOpen);
    valve->setOpacity(kOpen);
    playEffect("babylaugh1.mp3");
    BabyRig::playReaction(baby, "Full_Happy");
    // The last bubble can be popped before the timed end of the blowing, so the slot is hidden
    // here as well.
    mHelper::hideSlot(baby, "2");
    // Each number slides by itself, since the numbers are children of the scene and not of the
    // panel.
    numberPanel->runAction(moveTo(kNumbersDropSeconds, {numberPanel->getPositionX(), kNumbersDropY}));
    for (int i = 1; i <= kBubbleCount; ++i)
        panelNumbers[i]->runAction(moveTo(kNumbersDropSeconds, {panelNumbers[i]->getPositionX(), kNumbersDropY}));
}

// ---- shampoo, sponge and foam

void Bathview::useShampoo() {
    playEffect(kTapSound);
    BabyRig::backToIdle(baby);
    // The trip takes 1 + 0.5 + 0.8 + 0.5 + 1 = 3.8 seconds, with the pour between 1.5 and 2.3. The
    // opposite tilts cancel out, so the bottle comes home upright.
    shampoo->runAction(seq(moveTo(kShampooCarrySeconds, kShampooOverHead), rotateBy(kShampooTiltSeconds, kShampooTilt),
                           delay(kShampooPourSeconds), rotateBy(kShampooTiltSeconds, -kShampooTilt),
                           moveTo(kShampooCarrySeconds, kShampooHome)));
    // Shows at 2 seconds, in the middle of the pour; from then on the sponge can be taken.
    lather->runAction(seq(delay(kLatherDelay), show()));
    const Vec2 drop = waterDrop->getPosition();
    // The drop appears at 1.5 seconds, just as the tilt is complete.
    waterDrop->runAction(seq(delay(kDropDelay), show(), moveTo(kDropFallSeconds, {drop.x, drop.y - kDropFall}),
                             scaleTo(kDropShrinkSeconds, 0)));
    // Comes 0.2 seconds after the bottle is home. The key lets pickUpSponge cancel it.
    scheduleOnce([this](float) { set_indiction(); }, kIndicationKey, kIndicationDelay);
}

void Bathview::set_indiction() {
    // A second shampoo may call this again: one hint at a time.
    handPointer->stopAllActions();
    HandHint::sweep(handPointer, {.to = kIndicationTo, .out = kIndicationOutSeconds, .back = kIndicationFrom,
                                  .backTime = kIndicationBackSeconds, .from = kIndicationFrom});
}

void Bathview::pickUpSponge() {
    playEffect(kTapSound);
    // A player who takes the sponge before the 4 seconds are over must not get the hint
    // afterwards.
    unschedule(kIndicationKey);
    HandHint::park(handPointer, kHandPointerGone);
    spongeTray->setTexture(kTrayEmpty);
    spongeHeld = 1;
    // The sponge shows where it was last left; the first move brings it under the finger.
    heldSponge->setVisible(true);
    // From here on the shampoo no longer passes the open test in onTouchBegan.
    shampoo->setOpacity(kUsedUp);
    AudioEngine::getInstance()->playEffect("facial_mask.mp3", true);
}

// Forty rubs raise the foam by twenty levels, and the level is used directly as the foam's
// opacity. When the foam is full the step closes itself in mid-drag, without waiting for the
// release.
void Bathview::rubWithSponge() {
    lather->setOpacity(kLatherWhileRubbing);
    // One foam step every second rub.
    if (++rubCounter % 2 == 0) foam->setOpacity(uint8_t(++foamLevel));
    // The full level must not exceed 255, because the opacity is cast to uint8_t and would wrap
    // round.
    if (foamLevel < kFoamFull) return;
    // Ends the looping rub sound; done after the sparkle, it would silence that too.
    AudioEngine::getInstance()->stopAllEffects();
    playEffect("object_tap_sparkle.mp3");
    // With the flag cleared, the rest of this drag and its release do nothing, which is why the
    // sponge is put back here.
    spongeHeld = 0;
    foam->setOpacity(kFoamFull);
    putSpongeBack();
    spongeTray->setOpacity(kUsedUp);  // no further pick-up
}

void Bathview::putSpongeBack() {
    // The tray's picture changes last, once the held sponge has arrived and is hidden, so the
    // player does not see two sponges.
    heldSponge->runAction(seq(moveTo(kSpongeBackSeconds, kSpongeBack), hide(), call([this] { set_sponge(); })));
}

void Bathview::set_sponge() { spongeTray->setTexture(kTrayWithSponge); }

// ---- toys and shower

void Bathview::putDuckInTub() {
    playEffect(kTapSound);
    BabyRig::playReaction(baby, "Full_Happy");
    // A hidden shelf duck fails the test in onTouchBegan, so the duck moves to the tub only once.
    shelfDuck->setVisible(false);
    tubDuck->setVisible(true);
    tubDuck->runAction(tubTrip(kDuckFar, kDuckNear));
    // Runs beside the trip: one changes the position, the other the scale, in a cycle of 2.6
    // seconds.
    tubDuck->runAction(forever(seq(scaleTo(0.4f, 0.95f), delay(2), scaleTo(0.2f, 1))));
}

void Bathview::squeakTubDuck() {
    playEffect("DuckieTrim.mp3");
    // The duck nods towards the way it faces.
    const float nod = tubDuck->isFlippedX() ? -10 : 10;
    // The busy mark comes first and the open mark last, so further taps are ignored for 1.3
    // seconds. The two rotations cancel out, and repeated nods do not add up to a lean.
    tubDuck->runAction(seq(patterns::opacityNow(kToyBusy), rotateBy(0.2f, nod), rotateBy(0.1f, -nod), delay(kToyRest),
                           patterns::opacityNow(kOpen)));
}

void Bathview::putBoatInTub() {
    playEffect(kTapSound);
    BabyRig::backToIdle(baby);
    shelfBoat->setVisible(false);
    tubBoat->setVisible(true);
    // The trip sets out towards the far point, because the boat is already at the near one.
    tubBoat->runAction(tubTrip(kBoatFar, kBoatNear));
}

void Bathview::rockTubBoat() {
    playEffect("ship.mp3");
    // The boat keeps the scale 0.9 afterwards.
    tubBoat->runAction(seq(patterns::opacityNow(kToyBusy), scaleTo(0.1f, 0.9f), rotateBy(0.1f, 10), rotateBy(0.1f, -10),
                           rotateBy(0.1f, 10), rotateBy(0.1f, -10), delay(kToyRest), patterns::opacityNow(kOpen)));
}

void Bathview::bounceBall() {
    playEffect("Main_ball.mp3");
    BabyRig::backToIdle(baby);
    // Takes half a second, during which the idle test ignores further taps.
    ball->runAction(seq(scaleTo(0.2f, 0.8f), scaleTo(0.1f, 0.9f), scaleTo(0.1f, 0.8f), scaleTo(0.1f, 1)));
}

void Bathview::turnValve() {
    playEffect("tap_pointout.mp3");
    // The tag holds the state from before this press.
    if (patterns::markedByTag(valve, kShowerOff)) {
        AudioEngine::getInstance()->playEffect("shower.mp3", true);
        baby->addAnimation(0, "Shower_Start_time", true);
        valve->setTag(kShowerOn);
        showerSpray->setVisible(true);
        // Rinses the foam off by fading its opacity to zero over two seconds.
        foam->runAction(fadeOut(kFoamRinseSeconds));
    } else {
        // Ends the looping shower sound, and with it the tap sound just started above, which is
        // why that one is played again.
        AudioEngine::getInstance()->stopAllEffects();
        playEffect("tap_pointout.mp3");
        playEffect("babylaugh.mp3");
        BabyRig::playReaction(baby, "Full_Happy");
        valve->setTag(kShowerOff);
        showerSpray->setVisible(false);
    }
    // A full turn leaves the valve looking as before and keeps it busy for half a second, so a
    // quick second tap cannot switch the shower straight back.
    valve->runAction(rotateBy(kValveTurnSeconds, 360));
}
