// Baking the cake: pouring the batter into the three pans, loading the oven, baking with the
// count-down and taking the stack of pans out again.
#include <cstdio>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "kit/DragHome.h"
#include "kit/ScenePatterns.h"
#include "kit/SoundAction.h"
#include "party/CakeMake2.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using patterns::opacityNow;
using patterns::scaleNow;

namespace {

// ---- pouring
constexpr int kBowlBackCarried = 6, kBowlFrontCarried = 7, kBowlAfterPour = 3;
constexpr Vec2 kPouringAboveHint{0, 20};
// The bowl takes 0.1 s to tip, 1.4 s to pour and 0.35 s to go home, 1.85 s in all. The pan is full
// and rested after 0.2 + 0.9 + 0.2 = 1.3 s, so ToolComplete runs before the bowl is back.
constexpr float kBowlTilt = -50, kBowlTilts = 0.1f, kBowlPours = 1.4f, kBowlReturns = 0.35f;
constexpr float kPourSoundAfter = 0.1f;
constexpr double kPourSound = 1.1;
constexpr float kStreamOpens = 0.1f, kStreamFrame = 0.1f;
constexpr unsigned kStreamLoops = 6;
constexpr float kPanFillsAfter = 0.2f, kPanFills = 0.9f, kPanFullRest = 0.2f;
// the batter left in the bowl after the second and the third pour
constexpr float kBatterDropsAfter = 0.2f, kBatterDrops = 0.8f;
constexpr float kBatterAfterSecond = 0.9f;
constexpr Vec2 kBatterSinksSecond{-20, -10};
constexpr Vec2 kBatterSlidesThird{-50, 60};
constexpr float kBatterAfterThird = 0.4f;
constexpr Vec2 kBatterSinksThird{30, -20};
constexpr float kBatterSinksThirdTime = 1, kBatterFadesThird = 1;
// the pans come and go
constexpr float kPanSlideAfter = 0.3f, kPanSlides = 0.4f;
constexpr float kPanLeftX = 1400;

// ---- the oven
constexpr float kOvenArrivesAfter = 1.2f, kOvenArrives = 1;
// In a design 1000 wide the oven stops at 420 and the door at 335. Closing uses the same offset,
// so the door returns to where it arrived.
constexpr float kOvenFromMiddle = -80, kDoorFromMiddle = -165;  // x, from the middle of the window
constexpr float kDoorOpenX = -45;
constexpr float kDoorSlides = 0.5f;
constexpr float kDoorTappableAfter = 0.5f;
constexpr float kPanReadyAfter = 0.8f;
constexpr float kPanBesideOvenX = 865, kPanBesideOvenY = 200, kPanBesideOvenStep = 80;
constexpr float kPansArrive = 0.5f;
constexpr int kPanBackBeside = 3, kPanFrontBeside = 5, kBowlBehindOven = 1;
constexpr Vec2 kPanIntoOvenHandEnd{0, -50};  // below the oven hint
constexpr float kPanIntoOvenHandTravel = 0.8f;
constexpr float kHandAfterDoor = 0.5f;
constexpr Vec2 kButtonHandShift{40, -40};
constexpr float kHandPulse = 0.2f, kHandPulseSquashX = 0.9f;
constexpr int kDoorClosedZ = 8;
constexpr float kStartArmsAfter = 0.5f;
constexpr float kBakeTime = 10;
constexpr float kTick = 1;
constexpr unsigned kTicksAfterFirst = 9;
constexpr Vec2 kStackHome{865, 200};
constexpr float kStackHandTravel = 0.6f;
// loading
constexpr int kPanBackCarried = 6, kPanFrontCarried = 7, kPanInOvenZ = 5;
constexpr float kPanInOvenScale = 0.65f;
constexpr Vec2 kPanAboveHint{0, 40};
constexpr float kOvenHintRises = 45;
constexpr Vec2 kDoorHandAtOpenDoor{108, 299};
// unloading
constexpr Vec2 kStackStep{0, 70};      // pans carried out are held this far apart
constexpr Vec2 kRestackStep{0, 40};    // and stack this far apart when let go short
constexpr float kStackReach = 50;
constexpr int kPanZOutOfOven[CakeMake2::kPanCount][2] = {{10, 11}, {9, 10}, {8, 9}};  // back, front of pans 1..3
constexpr float kOvenLeavesX = -500, kOvenLeaves = 1;
constexpr float kTableArrivesAfter = 0.5f, kTableArrives = 0.5f;
constexpr float kPlateX = 580;
constexpr Vec2 kCreamBowlBesidePlate{150, 200};
constexpr float kKnifeX = 340;
constexpr int kCreamBowlBackBeside = 1, kCreamBowlFrontBeside = 3;
constexpr Vec2 kStackedBesidePlate[CakeMake2::kPanCount] = {{865, 300}, {865, 250}, {865, 200}};  // pans 1..3
constexpr Vec2 kFlipHintAt{619.5f, 370};

CallFuncN* rotationNow(float degrees) {
    return callN([degrees](Node* node) { node->setRotation(degrees); });
}

float windowMiddleX() { return Stage::get().designSize().width / 2; }

}  // namespace

// ---------------------------------------------------------------------------------- pouring

bool CakeMake2::pickUpBatterBowl() {
    if (!patterns::hits(batterBowlBack, touchPoint) || !patterns::markedByOpacity(batterBowlBack, kCanPickUp)) return false;
    // The pan check also guards pour, which uses panIndex - 1 as an array index. It fails once
    // changePans has moved the index to 4.
    if (step < kFirstPourStep || step > kLastPourStep || !validPan(panIndex)) return false;
    pickUp(kBatterBowl);
    bowlHint->setVisible(true);
    batterBowlBack->setScale(1);
    batterBowlFront->setScale(1);
    batterBowlBack->setLocalZOrder(kBowlBackCarried);
    batterBowlFront->setLocalZOrder(kBowlFrontCarried);
    return true;
}

void CakeMake2::moveBatterBowl() {
    DragHome::follow({batterBowlBack, batterBowlFront}, touchPoint);
    if (DragHome::boxesMeet(batterBowlFront, bowlHint)) pour();
}

void CakeMake2::pour() {
    bowlHint->setVisible(false);
    for (Sprite* part : {batterBowlFront, batterBowlBack}) part->setPosition(bowlHint->getPosition() + kPouringAboveHint);
    dragged = kNothing;
    // The bowl tips over the pan and goes back; touches are refused while it moves.
    for (Sprite* part : {batterBowlFront, batterBowlBack})
        part->runAction(seq(rotateBy(kBowlTilts, kBowlTilt), delay(kBowlPours), rotationNow(0),
                            moveTo(kBowlReturns, kBatterBowlHome), scaleNow(kBowlParkedScale)));
    pourStream->runAction(seq(delay(kPourSoundAfter), SoundAction::create("Pouring_Mix_1.mp3", kPourSound)));
    pourStream->runAction(seq(scaleTo(kStreamOpens, 1), animate({"Cake_Anim_2.png", "Cake_Anim_1.png"}, kStreamFrame, kStreamLoops),
                              scaleNow(0)));
    panBatters[panIndex - 1]->runAction(
        seq(delay(kPanFillsAfter), scaleTo(kPanFills, 1), delay(kPanFullRest), call([this] { ToolComplete(); })));
    if (panIndex == 2) {
        batter->runAction(seq(delay(kBatterDropsAfter), scaleTo(kBatterDrops, kBatterAfterSecond)));
        batter->runAction(seq(delay(kBatterDropsAfter), moveBy(kBatterDrops, kBatterSinksSecond)));
    } else if (panIndex == 3) {
        batter->runAction(seq(delay(kBatterDropsAfter), spawn(moveBy(kBatterDrops, kBatterSlidesThird),
                                                              scaleTo(kBatterDrops, kBatterAfterThird), fadeTo(kBatterDrops, 0))));
        batter->runAction(seq(delay(kBatterDropsAfter), moveBy(kBatterSinksThirdTime, kBatterSinksThird)));
        batter->runAction(seq(delay(kBatterDropsAfter), fadeTo(kBatterFadesThird, 0)));
        // The bowl is empty: the oven comes in.
        oven->runAction(seq(delay(kOvenArrivesAfter), moveTo(kOvenArrives, {windowMiddleX() + kOvenFromMiddle, oven->getPositionY()})));
        // The door moves in step with the oven, so one callback at its end, 1.2 + 1 = 2.2 s after
        // the pour begins, serves for both.
        ovenDoor->runAction(seq(delay(kOvenArrivesAfter),
                                moveTo(kOvenArrives, {windowMiddleX() + kDoorFromMiddle, ovenDoor->getPositionY()}),
                                call([this] { SetOwneTrya(); })));
    }
    batterBowlBack->setLocalZOrder(kBowlAfterPour);
    batterBowlFront->setLocalZOrder(kBowlAfterPour);
}

// After pan 1 the index becomes 2 and pan 2 slides in to be filled. After pan 3 it becomes 4 and
// no pan comes in; SetOwneTrya sets it back to 3 for the oven.
void CakeMake2::changePans() {
    const int filled = panIndex;
    slidePan(filled, kPanLeftX, false);
    ++panIndex;
    if (filled == 1 || filled == 2) slidePan(panIndex, kPanPourX, true);
}

// Back and front get the same delay and time, so the pan stays in one piece. Only the front
// carries the callback, otherwise SetFood would run twice. The pan stands at x after 0.3 + 0.4 =
// 0.7 s; a number outside 1..3 does nothing.
void CakeMake2::slidePan(int n, float x, bool thenGuide) {
    Sprite* back = panBack(n);
    Sprite* front = panFront(n);
    if (!back || !front) return;
    back->runAction(seq(delay(kPanSlideAfter), moveTo(kPanSlides, {x, back->getPositionY()})));
    if (thenGuide)
        front->runAction(seq(delay(kPanSlideAfter), moveTo(kPanSlides, {x, front->getPositionY()}), call([this] { SetFood(); })));
    else
        front->runAction(seq(delay(kPanSlideAfter), moveTo(kPanSlides, {x, front->getPositionY()})));
}

void CakeMake2::letGoBatterBowl() {
    bowlHint->setVisible(false);
    // One time for both parts, measured on the front, keeps them together on the way home. step
    // and panIndex stay as they are, so the same pour can be tried again.
    const float t = DragHome::glideSeconds(batterBowlFront->getPosition(), kBatterBowlHome);
    DragHome::glide({{batterBowlFront, kBatterBowlHome}, {batterBowlBack, kBatterBowlHome}}, t,
                    [] { return scaleNow(kBowlParkedScale); });
    dragged = kNothing;
}

// --------------------------------------------------------------------------------- the oven

void CakeMake2::SetOwneTrya() {
    batterBowlBack->setLocalZOrder(kBowlBehindOven);
    creamBowlBack->setLocalZOrder(kBowlBehindOven);
    panIndex = kPanCount;
    ovenDoor->runAction(seq(delay(kDoorTappableAfter), opacityNow(kDoorTappable)));
    panFront(kPanCount)->runAction(seq(delay(kPanReadyAfter), opacityNow(kPanBesideOven), call([this] { SetFood(); })));
    for (int n = 1; n <= kPanCount; ++n) {
        const Vec2 beside(kPanBesideOvenX, kPanBesideOvenY + kPanBesideOvenStep * float(n - 1));
        panBack(n)->setLocalZOrder(kPanBackBeside);
        panFront(n)->setLocalZOrder(kPanFrontBeside);
        panBack(n)->runAction(moveTo(kPansArrive, beside));
        panFront(n)->runAction(moveTo(kPansArrive, beside));
    }
}

// The format puts a fixed 0 before the number, which suits a single digit: the first call turns 10
// into 09 and the tenth shows 00. Reaching zero does not silence the oven; it makes the stop
// button ready, and the sound loops on until that is pressed.
void CakeMake2::SetTime() {
    --countDown;
    if (countDown == 0) {
        stopButton->setOpacity(kStopReady);
        HandHint::tap(hand, stopButton->getPosition() + kButtonHandShift, HandHint::Loop::Forever);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0%d", countDown);
    countDownLabel->setString(text);
}

bool CakeMake2::pressOvenControls() { return pressStopButton() || pressStartButton() || tapOvenDoor(); }

bool CakeMake2::pressStopButton() {
    if (!patterns::hits(stopButton, touchPoint) || !patterns::markedByOpacity(stopButton, kStopReady)) return false;
    AudioEngine::getInstance()->stopEffect(ovenSoundId);
    playEffect(kTapSound);
    HandHint::stop(hand);
    // SetFood comes after HandHint::stop, or the new hint would be stopped along with the old one.
    SetFood();
    stopButton->setOpacity(kStopUsed);
    // The closed door was left ignoring taps, so both values are needed: the opacity lets the tap
    // through, and the tag sends it to the case for the baked pans.
    ovenDoor->setTag(kDoorOpenOnBaked);
    ovenDoor->setOpacity(kDoorTappable);
    return true;
}

bool CakeMake2::pressStartButton() {
    if (!patterns::hits(startButton, touchPoint) || patterns::markedByOpacity(startButton, kStartUsed)) return false;
    playEffect(kTapSound);
    for (Sprite* cake : panCakes) cake->runAction(fadeTo(kBakeTime, 255));
    HandHint::stop(hand);
    ovenSoundId = AudioEngine::getInstance()->playEffect("Ovan.mp3", true);
    // This refuses a second press, which would overwrite ovenSoundId and leave the first loop with
    // no id to stop it by.
    startButton->setOpacity(kStartUsed);
    // The first tick comes after one second and nine more follow, ten in all. That matches
    // countDown's start at 10 and the ten-second fade of the cakes.
    schedule([this](float) { SetTime(); }, "SetTime", kTick, kTicksAfterFirst, kTick);
    return true;
}

bool CakeMake2::tapOvenDoor() {
    // The opacity stays 254 while the door slides, as slideDoor changes it only at the end. The
    // idle test is there to refuse a tap during that half second.
    if (!patterns::hits(ovenDoor, touchPoint) || !patterns::markedByOpacity(ovenDoor, kDoorTappable) || !patterns::isIdle(ovenDoor))
        return false;
    HandHint::stop(hand);
    playEffect("Oven_open.mp3");
    switch (ovenDoor->getTag()) {
        case kDoorCloseOnPans:
            // Every pan is in: close the door and show the start button.
            ovenDoor->setTag(kDoorFirstOpening);
            ovenDoor->setLocalZOrder(kDoorClosedZ);
            hand->setPosition(startButton->getPosition() + kButtonHandShift);
            handAfter(kHandAfterDoor, [this] {
                hand->setVisible(true);
                hand->runAction(forever(seq(scaleTo(kHandPulse, {kHandPulseSquashX, 1}), scaleTo(kHandPulse, {1, 1}))));
            });
            startButton->runAction(seq(delay(kStartArmsAfter), opacityNow(kStartArmed)));
            slideDoor(windowMiddleX() + kDoorFromMiddle);
            break;
        case kDoorOpenOnBaked:
            // Baked: open the door to take the stack of pans out.
            ovenHint->setTag(kHintOutOfOven);
            // Loading has counted the index down to 0, for which there is no pan. With 3, the
            // touch test in pickUpPanAtOven looks at the lowest pan, the one that the finger
            // carries the stack by.
            panIndex = kPanCount;
            loading = true;
            ovenHint->setPosition(kStackHome);
            ovenDoor->setTag(kDoorFirstOpening);
            slideDoor(kDoorOpenX);
            handDragAfter(kHandAfterDoor, {.from = panFront(1)->getPosition(), .to = ovenHint->getPosition(),
                                           .travel = kStackHandTravel});
            break;
        default:
            // The first opening: the pans can go in.
            handDragAfter(kHandAfterDoor, {.from = panFront(kPanCount)->getPosition(),
                                           .to = ovenHint->getPosition() + kPanIntoOvenHandEnd, .travel = kPanIntoOvenHandTravel});
            loading = true;
            slideDoor(kDoorOpenX);
            break;
    }
    return true;
}

// After a slide the door ignores taps until it is armed again, by movePanIntoOven when the last
// pan is in or by pressStopButton when baking ends.
void CakeMake2::slideDoor(float x) {
    ovenDoor->runAction(seq(moveTo(kDoorSlides, {x, ovenDoor->getPositionY()}), opacityNow(kDoorIgnoresTaps)));
}

// ------------------------------------------------------------------ loading and unloading

void CakeMake2::pickUpPanAtOven() {
    Sprite* front = panFront(panIndex);
    if (!patterns::hits(front, touchPoint)) return;
    if (patterns::markedByTag(ovenHint, kHintOutOfOven)) {
        pickUp(kStackOutOfOven);
        // The stack is remembered by pan 3 alone, as letGoPan works out the other two from its
        // position.
        returnPoint = panFront(kPanCount)->getPosition();
    } else {
        pickUp(kPanIntoOven);
        returnPoint = front->getPosition();
    }
    ovenHint->setVisible(true);
}

void CakeMake2::movePanIntoOven() {
    Sprite* back = panBack(panIndex);
    Sprite* front = panFront(panIndex);
    if (!back || !front) return;
    back->setLocalZOrder(kPanBackCarried);
    front->setLocalZOrder(kPanFrontCarried);
    DragHome::follow({back, front}, touchPoint);
    if (!DragHome::boxesMeet(front, ovenHint)) return;

    playEffect(kPutSound);
    ovenHint->setVisible(false);
    for (Sprite* part : {back, front}) {
        part->setLocalZOrder(kPanInOvenZ);
        // Neither the unloading nor the turning onto the plate scales the pans back, so they keep
        // this size there.
        part->setScale(kPanInOvenScale);
        part->setPosition(ovenHint->getPosition() + kPanAboveHint);
    }
    --panIndex;
    // The next pan goes in 45 higher. If the hint began at y 100, pan 3 would be placed at 140,
    // pan 2 at 185 and pan 1 at 230.
    ovenHint->setPositionY(ovenHint->getPositionY() + kOvenHintRises);
    dragged = kNothing;
    if (panIndex == 0) {
        // All three are in: the door can be closed.
        HandHint::tap(hand, kDoorHandAtOpenDoor, HandHint::Loop::Forever);
        ovenDoor->setTag(kDoorCloseOnPans);
        ovenDoor->setOpacity(kDoorTappable);
        loading = false;
    }
}

void CakeMake2::moveStackOutOfOven() {
    for (int n = 1; n <= kPanCount; ++n) {
        // Pan 3 under the finger, pans 2 and 1 stacked above it.
        const Vec2 at = touchPoint + kStackStep * float(kPanCount - n);
        DragHome::follow({panBack(n), panFront(n)}, at);
        panBack(n)->setLocalZOrder(kPanZOutOfOven[n - 1][0]);
        panFront(n)->setLocalZOrder(kPanZOutOfOven[n - 1][1]);
    }
    // Pan 1, the top of the stack, is measured and not the finger. With the finger at (865, 60),
    // pan 2 is at y 130 and pan 1 at 200, right on the hint.
    if (DragHome::within(panBack(1)->getPosition(), ovenHint->getPosition(), kStackReach)) unloadOven();
}

// The oven takes 1 s to leave, while the plate, the cream bowl and the knife arrive between 0.5 s
// and 1 s, just as the hand's wait ends. Clearing dragged ends the drag, although the finger may
// still be down.
void CakeMake2::unloadOven() {
    playEffect(kPutSound);
    for (Sprite* part : {oven, ovenDoor}) part->runAction(moveTo(kOvenLeaves, {kOvenLeavesX, part->getPositionY()}));
    plate->runAction(seq(delay(kTableArrivesAfter), moveTo(kTableArrives, {kPlateX, plate->getPositionY()})));
    creamBowlBack->setLocalZOrder(kCreamBowlBackBeside);
    creamBowlFront->setLocalZOrder(kCreamBowlFrontBeside);
    for (Sprite* part : {creamBowlBack, creamBowlFront})
        part->runAction(seq(delay(kTableArrivesAfter), moveTo(kTableArrives, kCreamBowlBesidePlate)));
    shelfKnife->runAction(seq(delay(kTableArrivesAfter), moveTo(kTableArrives, {kKnifeX, shelfKnife->getPositionY()})));
    // The layers take the pans from the top of the stack down, so the index now runs upwards from
    // 1.
    panIndex = 1;
    loading = false;
    flipNext = true;
    dragged = kNothing;
    for (Sprite* unbaked : panBatters) unbaked->setVisible(false);
    for (int n = 1; n <= kPanCount; ++n) DragHome::follow({panBack(n), panFront(n)}, kStackedBesidePlate[n - 1]);
    // The pans and the hint must be in place before guideToNextPan, which reads their positions
    // for the hand's path.
    ovenHint->setPosition(kFlipHintAt);
    ovenHint->setVisible(false);
    guideToNextPan();
}

// The stack is set up again from returnPoint, with pan 3 on it, pan 2 40 above and pan 1 80 above,
// while a single pan goes straight back to it. No index or tag changes, so the same move can be
// tried again.
void CakeMake2::letGoPan() {
    if (dragged == kStackOutOfOven) {
        for (int n = 1; n <= kPanCount; ++n)
            DragHome::follow({panBack(n), panFront(n)}, returnPoint + kRestackStep * float(kPanCount - n));
    } else {
        DragHome::follow({panBack(panIndex), panFront(panIndex)}, returnPoint);
    }
    ovenHint->setVisible(false);
    dragged = kNothing;
}
