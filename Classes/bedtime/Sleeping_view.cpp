/*
 * Runs the bedtime routine as a chain of steps: a delayed hint arms a target, and acting on that
 * target starts the next delay. set_indiction() shows the hand for hintStep and, except for the
 * blanket, gives the step's target the tag kCurrentStep. The touch rules test that tag, and
 * finishing a step before the last locks input briefly and calls hintNext(). Rocking the bed ends
 * the chain and calls SetDream(). From there Dream_counter leads: it chooses the bubble that opens
 * a dream, and opening one schedules SetDream() again, until the morning comes.
 */
#include "bedtime/Sleeping_view.h"

#include "kit/BabyRig.h"
#include "kit/NumberedNames.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "bedtime/DreamCounter.h"
#include "kit/BabyStage.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kMusic = "Music.mp3";
constexpr const char* kDrinkSound = "JuiceDrink.mp3";
// Played twice in a row this takes 3.34 seconds, which fits inside the 3.5 of kDrinkLock.
constexpr float kDrinkSoundLength = 1.67f;

constexpr const char* kHintKey = "set_indiction";
constexpr const char* kSetDreamKey = "SetDream";
constexpr float kFirstHintDelay = 2;
constexpr int kFirstHintStep = 1;

// A tag that is neither current nor done, which set-up gives the hit zones and the rocking
// gives the bed hint.
constexpr int kIdleZone = 0;
constexpr int kRocked = 1;

// The hand starts far outside the screen and is parked outside it between hints.
constexpr Vec2 kHandStart{14843400, 387450};
constexpr Vec2 kHandParking{1234567, 4321};

constexpr float kSunTurn = 10;  // seconds per full turn

// ---- the blanket
constexpr Vec2 kBlanketUp{528.5f, 20};
constexpr float kBlanketPull = 0.4f;

// ---- the milk bottle
constexpr Vec2 kBottleHome{148, 387.5f};
constexpr float kBottleReturn = 0.5f;
constexpr float kBottleHidden = 3;  // seconds the bottle is away while the baby drinks
// Equals kBottleHidden plus kBottleReturn (3 + 0.5), so the bottle is due home as touches are
// accepted again.
constexpr float kDrinkLock = 3.5f;

// ---- the pacifiers
constexpr float kChoicesFirstX = 270;
// Choice i stands at x = 270 + 120 * i, so the five run from 270 to 750.
constexpr float kChoicesSpacing = 120;
constexpr float kChoicesStartY = 900.5f;  // above the screen
constexpr float kChoicesShownY = 700;
constexpr float kChoicesHiddenY = 900;
constexpr float kChoicesMove = 0.5f;
constexpr float kPacifierLock = 0.5f;

// ---- the lamp and the music box
constexpr float kSwitchLock = 0.2f;

// ---- rocking the bed: 5 degrees one way, a rest, back; three times
constexpr float kRockSwing = 0.5f;
constexpr float kRockAngle = 5;
// A rock is three half-second turns, so three rocks last 4.5 seconds.
constexpr unsigned kRocks = 3;

// ---- the dreams
constexpr Vec2 kDreamBubblePosition{876.5f, 524};
constexpr float kCloudShrinkDelay = 0.3f;
constexpr float kCloudGrow = 0.2f;
// This delay and the next two are 0.2 seconds apart, the length of kCloudGrow, so each shape
// starts to grow as the one before it reaches full size.
constexpr float kSmallCloudDelay = 1.1f;
constexpr float kMediumCloudDelay = 1.3f;
constexpr float kBubbleDelay = 1.5f;

// The dream each bubble opens, and how long after its tap the next bubble is counted (the
// time runs once the dream has been popped, since the bedroom is paused under it).
struct Dream {
    const char* opens;
    float setDreamAfter;
};
// Indexed by Dream_counter - 1, as dreamBubbles is, so the order of the rows is the order of the
// dreams.
const Dream kDreams[] = {
    {scenes::Car_View, 0.45f},
    {scenes::PlayGround, 0.35f},
};
// Has to equal the number of rows in kDreams, because openTappedDream() relies on it to keep its
// index inside the table.
constexpr int kLastDream = 2;


}  // namespace

// ---- set-up

void Sleeping_view::buildScene() {
    buildRoom();
    buildBedAndTargets();
    buildHintsAndDreams();

    // Both are queued on one track: Idle_EB plays once, then Cold loops until pullUpBlanket()
    // calls BabyRig::backToIdle().
    baby->addAnimation(0, "Idle_EB", false);
    baby->addAnimation(0, "Cold", true);
    musicBox->addAnimation(0, "Idle", true);
    hintStep = kFirstHintStep;
    scheduleOnce([this](float) { set_indiction(); }, kHintKey, kFirstHintDelay);
}

void Sleeping_view::buildRoom() {
    const Size win = Stage::get().designSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&Sleeping_view::nightSky, {"Nigh_Bg.png", {519, 606}}},
        {&Sleeping_view::mountains, {"Day_Mountain.png", {511.5f, 577}}},
        {&Sleeping_view::sun, {"Sun1.png", {524, 726.5f}, Scale::fit(), 0, {.visible = false}}},
        {&Sleeping_view::homeButton, {"Main_Level.png", {70 - ip, 700}, Scale::fit(), 10}},
        {&Sleeping_view::background, {"sleeping_Bg.png", centre}},
        {&Sleeping_view::nightFilter, {"Night_Filter.png", centre, Scale::fit(), 0, {.visible = false}}},
        {&Sleeping_view::pacifierIcon, {"Pacifier_icon.png", {231, 315.5f}}},
        {&Sleeping_view::lamp, {"Table_Lamp_On.png", {752.5f, 367}}},
    });
    // The sun turns from the start although it is hidden, so SetDream() only has to make it
    // visible.
    sun->runAction(forever(rotateBy(kSunTurn, 360)));
}

// Taps are tested on lampZone and musicBoxZone, not on the lamp and musicBox nodes. The zones have
// positions of their own, so moving a picture does not move the place that answers the tap.
void Sleeping_view::buildBedAndTargets() {
    const Size win = Stage::get().designSize();
    baby = BabyStage::place(this, {.position = {win.width / 2, -115},
                                   .outfit = BabyStage::Outfit::none(),
                                   .props = BabyStage::Props::allExcept({"Bed", "Pillow", "Dress_d", "u_wear",
                                                                         "flower1", "flower2", "flower3", "flower4"})});
    // The zones' scales are fractions of the full-screen scale, which is 1 at the design size.
    NodeRows::addRows(this, {
        {&Sleeping_view::blanket, {"Blanket.png", {528.5f, -20}}},
        {&Sleeping_view::milkBottle, {"Milk_Bottle_Filling_Icon.png", kBottleHome}},
        {&Sleeping_view::mouthZone, {"head_dummy.png", {524.5f, 286.5f}, Scale::by(0.1f), 0, {.tag = kIdleZone}}},
        {&Sleeping_view::musicBoxZone,
         {"BirthdayGift_1.png", {61, 355}, Scale::by(0.8f), 0, {.visible = false, .tag = kIdleZone}}},
        {&Sleeping_view::lampZone, {"head_dummy.png", {948, 418}, Scale::by(0.4f), 0, {.tag = kIdleZone}}},
    });
    for (int i = 0; i < kPacifierCount; ++i) {
        pacifierChoices[i] = NodeRows::addSprite(
            this, {numbered("Pacifier_Thumb_%d.png", i + 1).c_str(), {kChoicesFirstX + kChoicesSpacing * i, kChoicesStartY}});
    }
    musicBox = mHelper::createAnimation("Music_Box.json", "Music_Box.atlas", 1);
    musicBox->setPosition(61, 282);
    addChild(musicBox);
    mHelper::printAllAnimation(musicBox);
}

// The clouds and bubbles are built at scale 0 and come and go by scaling, while bedHint is hidden
// by visibility until startMusicBox() shows it.
void Sleeping_view::buildHintsAndDreams() {
    NodeRows::addRows(this, {
        {&Sleeping_view::bedHint, {"Bed_Indication.png", {518, 192.5f}, Scale::fit(), 0, {.visible = false}}},
        {&Sleeping_view::hand, {"Hand_indication.png", kHandStart}},
        {&Sleeping_view::smallCloud, {"Small_Cloud.png", {713.5f, 472.5f}, Scale::by(0)}},
        {&Sleeping_view::mediumCloud, {"Medium_Cloud.png", {663, 449.5f}, Scale::by(0)}},
    });
    for (int i = 0; i < kDreamBubbleCount; ++i)
        dreamBubbles[i] = NodeRows::addSprite(this, {numbered("dreem_%d.png", i + 1).c_str(), kDreamBubblePosition, Scale::by(0)});
}

// ---- the hints

void Sleeping_view::set_indiction() {
    log("counter %d", hintStep);
    // The target is tagged here and not when the step before it ends, so it stays dead to taps
    // until its hint is shown.
    switch (hintStep) {
        case 1:  // the blanket, which works while its tag is not current
            HandHint::sweep(hand, {.to = {520, 180.5f}, .out = 1, .back = {520, 100.5f}, .backTime = 0.5f});
            break;
        case 2: {
            const Vec2 from{179.5f, 318.5f};
            milkBottle->setTag(kCurrentStep);
            HandHint::sweep(hand, {.to = {549, 231}, .out = 1, .back = from, .backTime = 0.4f, .from = from});
            break;
        }
        case 3:
            pacifierIcon->setTag(kCurrentStep);
            // The hand taps without end, so offerPacifiers() has to park it.
            HandHint::tap(hand, {262, 265}, HandHint::Loop::Forever, {.half = 0.5f, .squash = {0.9f, 0.9f}});
            break;
        case 4:
        case 5: {
            const bool lampStep = hintStep == 4;
            (lampStep ? lampZone : musicBoxZone)->setTag(kCurrentStep);
            HandHint::tap(hand, lampStep ? Vec2(978.5f, 382) : Vec2(91, 285.5f), HandHint::Loop::Forever,
                          {.half = 0.5f});
            break;
        }
        case 6:
            bedHint->setTag(kCurrentStep);
            // No case matches 0, so a further call would show no hint once the last step is on
            // offer.
            hintStep = 0;
            HandHint::sweep(hand, {.to = {414, 156.5f}, .out = 1, .back = {672.5f, 164}, .backTime = 0.5f,
                                   .hides = false, .shownAtOnce = true});
            break;
        default: break;
    }
}

// hintStep changes at once, but the target gets its tag only when the timer runs. Callers pass the
// same time to lockInput(), so the pause and the lock end together.
void Sleeping_view::hintNext(int step, float seconds) {
    hintStep = step;
    scheduleOnce([this](float) { set_indiction(); }, kHintKey, seconds);
}

void Sleeping_view::parkHand() { HandHint::park(hand, kHandParking); }

void Sleeping_view::acknowledgeTap() {
    playEffect(kTapSound);
    parkHand();
}

void Sleeping_view::lockInput(float seconds) { patterns::startCooldown(background, seconds); }

// Both tests are needed: the first finds the node under the finger, the second rejects it before
// its hint and after its step is done.
bool Sleeping_view::tappedCurrent(const Node* node) const {
    return patterns::hits(node, touchPoint) && patterns::markedByTag(node, kCurrentStep);
}

// moveTo takes an absolute point, so each choice passes its own x to stay in its column.
void Sleeping_view::movePacifierChoicesTo(float y) {
    for (Sprite* choice : pacifierChoices) choice->runAction(moveTo(kChoicesMove, {choice->getPositionX(), y}));
}

// ---- touches

bool Sleeping_view::onTouchBegan(Touch*, Event*) {
    if (DragHome::touchesRefused(background)) return false;
    openTappedDream();
    choosePacifier();
    // The first rule that applies acts; the touch is claimed in any case.
    rockTheBed() || pickUpBottle() || offerPacifiers() || pullUpBlanket() || startMusicBox() || switchLampOff();
    return true;
}

void Sleeping_view::openTappedDream() {
    // With the counter at 1, bubble 0 opens Car_View; at 2, bubble 1 opens PlayGround. At 0, or
    // from 3 on, the index would fall outside kDreams.
    if (Dream_counter < 1 || Dream_counter > kLastDream) return;
    Sprite* bubble = dreamBubbles[Dream_counter - 1];
    if (!patterns::hits(bubble, touchPoint)) return;
    const Dream& dream = kDreams[Dream_counter - 1];
    playEffect(kTapSound);
    mHelper::showFullScreenAd();
    SceneExit::push(dream.opens);
    // These wait while the dream covers the bedroom and run once it is popped.
    for (Node* node : std::initializer_list<Node*>{smallCloud, mediumCloud, bubble})
        node->runAction(seq(delay(kCloudShrinkDelay), scaleTo(0, 0)));
    // For the car dream, counted from the pop: the old bubble vanishes at 0.3 seconds, the counter
    // moves to 2 at 0.45, and the next small cloud starts to grow at 0.45 + 1.1 = 1.55.
    scheduleOnce([this](float) { SetDream(); }, kSetDreamKey, dream.setDreamAfter);
}

// No tag guards the choices. Their place above the screen keeps them out of reach until
// offerPacifiers() brings them down.
void Sleeping_view::choosePacifier() {
    for (int i = 0; i < kPacifierCount; ++i) {
        if (!patterns::hits(pacifierChoices[i], touchPoint)) continue;
        playEffect(kTapSound);
        // Counted from 1 to match the slot names, so the second choice shows Pecifier_2.
        // rockTheBed() hides the slot by the same number.
        chosenPacifier = i + 1;
        mHelper::showSlot(baby, numbered("Pecifier_%d", chosenPacifier).c_str());
        musicBox->addAnimation(0, "Pecifier_Apply", false);
        movePacifierChoicesTo(kChoicesHiddenY);
        lockInput(kPacifierLock);
        hintNext(4, kPacifierLock);
    }
}

bool Sleeping_view::rockTheBed() {
    if (!tappedCurrent(bedHint)) return false;
    playEffect(kTapSound);
    bedHint->setTag(kRocked);
    bedHint->setVisible(false);
    // The turns are relative and add up to zero (5 + 0 - 5), so both nodes end at the angle they
    // started from. Each gets its own copy of the action to keep the blanket moving with the baby.
    for (Node* node : std::initializer_list<Node*>{baby, blanket})
        node->runAction(repeat(seq(rotateBy(kRockSwing, kRockAngle), rotateBy(kRockSwing, 0), rotateBy(kRockSwing, -kRockAngle)),
                               kRocks));
    parkHand();
    // chosenPacifier is set by now, because the lamp, music box and bed steps can only be reached
    // through choosePacifier().
    mHelper::hideSlot(baby, numbered("Pecifier_%d", chosenPacifier).c_str());
    BabyRig::play(baby, {}, "Sleep");
    SetDream();
    return true;
}

// Only starts the drag. The tag stays current, so a bottle dropped short of the mouth can be
// picked up again; drinkBottle() finishes the step.
bool Sleeping_view::pickUpBottle() {
    if (!tappedCurrent(milkBottle)) return false;
    acknowledgeTap();
    draggingBottle = 1;
    return true;
}

// Schedules no hint: the chain waits here, without a time limit, until choosePacifier() goes on to
// step 4.
bool Sleeping_view::offerPacifiers() {
    if (!tappedCurrent(pacifierIcon)) return false;
    playEffect(kTapSound);
    pacifierIcon->setTag(kStepDone);
    movePacifierChoicesTo(kChoicesShownY);
    parkHand();
    return true;
}

// The tag reads the other way round here: kCurrentStep means the blanket is already up. The pull
// therefore works without waiting for the first hint, and only once.
bool Sleeping_view::pullUpBlanket() {
    if (!patterns::hits(blanket, touchPoint) || patterns::markedByTag(blanket, kCurrentStep)) return false;
    acknowledgeTap();
    blanket->runAction(moveTo(kBlanketPull, kBlanketUp));
    blanket->setTag(kCurrentStep);
    BabyRig::backToIdle(baby);
    lockInput(kBlanketPull);
    hintNext(2, kBlanketPull);
    return true;
}

bool Sleeping_view::startMusicBox() {
    if (!tappedCurrent(musicBoxZone)) return false;
    acknowledgeTap();
    musicBoxZone->setTag(kStepDone);
    // Drops the looping Idle, so that Open starts now instead of queueing behind it.
    musicBox->clearTracks();
    musicBox->addAnimation(0, "Open", false);
    musicBox->addAnimation(0, "Music_on", true);
    AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
    // The picture shows now, but the bed answers taps only once step 6 has tagged it, 0.2 seconds
    // later.
    bedHint->setVisible(true);
    lockInput(kSwitchLock);
    hintNext(6, kSwitchLock);
    return true;
}

bool Sleeping_view::switchLampOff() {
    if (!tappedCurrent(lampZone)) return false;
    acknowledgeTap();
    lampZone->setTag(kStepDone);
    lamp->setTexture("Table_Lamp_Off.png");
    nightFilter->setVisible(true);
    lockInput(kSwitchLock);
    hintNext(5, kSwitchLock);
    return true;
}

void Sleeping_view::onTouchMoved(Touch*, Event*) {
    if (draggingBottle != 1) return;
    milkBottle->setPosition(touchPoint);
    // The drink starts as soon as the boxes meet, while the finger is still down.
    if (DragHome::boxesMeet(milkBottle, mouthZone)) drinkBottle();
}

void Sleeping_view::drinkBottle() {
    // Cleared first, so that further movement of the same touch neither drags the bottle nor
    // starts a second drink.
    draggingBottle = 0;
    milkBottle->setTag(kStepDone);
    milkBottle->setVisible(false);
    BabyRig::play(baby, {"Milk_Bottle_Apply", "Idle_EB"});
    // Swapped while the bottle is hidden, so it comes back already empty.
    milkBottle->setTexture("Milk_Bottle_Unfilled_Icon.png");
    milkBottle->runAction(seq(delay(kBottleHidden), show(), moveTo(kBottleReturn, kBottleHome)));
    milkBottle->runAction(seq(SoundAction::create(kDrinkSound, kDrinkSoundLength),
                              SoundAction::create(kDrinkSound, kDrinkSoundLength)));
    lockInput(kDrinkLock);
    hintNext(3, kDrinkLock);
}

void Sleeping_view::onTouchEnded(Touch*, Event*) {
    if (draggingBottle == 1) {  // let go short of the mouth
        draggingBottle = 0;
        milkBottle->runAction(moveTo(kBottleReturn, kBottleHome));
        // Returning here keeps a bottle let go over the home button from also leaving the scene.
        return;
    }
    if (patterns::hits(homeButton, touchPoint))
        SceneExit::pressAndLeave(this, homeButton, scenes::Main_Level, SceneExit::kHomeAtOnce);
}

// ---- the dreams and the morning

void Sleeping_view::SetDream() {
    // The old count decides: 0 raises bubble 0, 1 raises bubble 1, and 2 or more brings the
    // morning. The first call comes from rockTheBed(), later ones from the timer set in
    // openTappedDream().
    const int old = Dream_counter;
    Dream_counter = old + 1;
    if (old == 0 || old == 1) {
        smallCloud->runAction(seq(delay(kSmallCloudDelay), scaleTo(kCloudGrow, 1)));
        mediumCloud->runAction(seq(delay(kMediumCloudDelay), scaleTo(kCloudGrow, 1)));
        dreamBubbles[Dream_counter - 1]->runAction(seq(delay(kBubbleDelay), scaleTo(kCloudGrow, 1)));
        return;
    }
    // The morning undoes the night filter and the music, but the lamp keeps its off picture.
    nightSky->setTexture("Day_Bg.png");
    sun->setVisible(true);
    nightFilter->setVisible(false);
    BabyRig::backToIdle(baby);
    musicBox->clearTracks();
    musicBox->addAnimation(0, "Idle", true);
    AudioEngine::getInstance()->stopBackgroundMusic(false);
}
