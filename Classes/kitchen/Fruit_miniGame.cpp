/*
 * Plays a catching game with two timers: one drops a fruit at a random x, the other looks through
 * the live fruits for one that has reached the basket. Fruits are tracked by unique tags instead
 * of pointers, so one that removes itself is simply no longer found. The two basket halves and an
 * invisible catch zone move together under the finger, and the zone decides what counts as caught.
 * The catch count drives the rest: at 50 the next button appears, at 55 the drops stop.
 */
#include "kitchen/Fruit_miniGame.h"

#include <algorithm>
#include <string>

#include "action/Builders.h"
#include "base/Random.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

// The crown: five full-width layers of leaves; the first two are drawn above the fruit.
constexpr float kLeavesAboveMiddle = 270;
constexpr int kLeafZ = 1;
constexpr int kFirstLeafZ = 5, kSecondLeafZ = 4;

constexpr float kBasketStartY = 174;
constexpr float kBasketY = 184;  // where the basket stands once it has been dragged
constexpr XY kBasketScale{0.8f, 0.7f};
constexpr int kBasketBackZ = 2, kBasketFrontZ = 4;
// The basket's middle stays within these x, `iphonePos` farther out on wide screens.
constexpr float kBasketLeftmost = 167, kBasketRightmost = 857;

constexpr float kCatchZoneY = 232;
constexpr XY kCatchZoneScale{0.7f, 0.4f};  // of the fit scale
constexpr int kCatchZoneZ = 5;
constexpr float kCatchReach = 100;  // the fruit's middle within this distance of the zone's
// One step below the full 255, so the mark cannot be seen, yet isCatching can tell a caught fruit
// from a falling one.
constexpr uint8_t kCaughtOpacity = 254;  // marks a fruit already caught

constexpr float kCornerX = 954.5f;  // the counter and the next button, `iphonePos` farther right
constexpr int kNextButtonZ = 2, kCounterZ = 1, kBackButtonZ = 100;
constexpr float kCounterFontSize = 50;
constexpr Size kCounterBox{450, 55};
constexpr Color4B kCounterColour{155, 37, 251, 255};

// Fruits drop from the crown, one every second after a first pause of 1 to 5 s, and fall
// through the bottom of the screen in 10 s unless caught.
constexpr int kFruitKinds = 10;
// The remainder runs from 0 to 840; adding 104 gives 104 to 944.
constexpr int kDropXFrom = 104, kDropXChoices = 841;  // x from 104 to 944
constexpr float kDropY = 680;
constexpr float kFallTo = -100;
// The drop of 780 in 10 s is 78 units a second, so a fruit comes level with the catch zone, at
// 232, after about 5.7 s.
constexpr float kFallTime = 10;
constexpr int kFruitZ = 4, kCaughtFruitZ = 2;
constexpr float kDropInterval = 1;
constexpr unsigned kFirstDropChoices = 5;
constexpr float kIntoBasketTime = 0.2f;
constexpr float kIntoBasketAbove = 20;
constexpr const char* kDropKey = "ADDFruit";
constexpr const char* kCatchKey = "Check_Fruit";

constexpr int kGoal = 50;       // the leaves fall and the next button shows
constexpr int kLastDrops = 55;  // no more fruit drops
constexpr float kLeafBurstY = 800;
constexpr int kLeafBurstZ = 10;
constexpr float kNextPulseDepth = 0.8f, kNextPulseHalf = 0.2f;

}  // namespace

void Fruit_miniGame::buildScene() {
    const Size win = Stage::get().designSize();
    const Vec2 middle(win.width / 2, win.height / 2);
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&Fruit_miniGame::background, {"Fruit_Mini_Game_Bg.png", middle}},
    });
    for (int i = 0; i < kLeafCount; ++i) {
        const std::string file = "Tree_Leaf_" + std::to_string(i + 1) + ".png";
        leaves[i] = NodeRows::addSprite(this, {file.c_str(), middle + Vec2(0, kLeavesAboveMiddle), Scale::fit(), kLeafZ});
    }
    leaves[0]->setLocalZOrder(kFirstLeafZ);
    leaves[1]->setLocalZOrder(kSecondLeafZ);

    NodeRows::addRows(this, {
        {&Fruit_miniGame::basketBack, {"Fruit_Basket_Back.png", {middle.x, kBasketStartY}, Scale::by(1), kBasketBackZ}},
        {&Fruit_miniGame::basketFront, {"Fruit_Basket_Front.png", {middle.x, kBasketStartY}, Scale::by(1), kBasketFrontZ}},
        {&Fruit_miniGame::backButton, {"Main_Level.png", {70 - ip, 700}, Scale::fit(), kBackButtonZ}},
        {&Fruit_miniGame::nextButton, {"Main_Next.png", {ip + kCornerX, 710}, Scale::fit(), kNextButtonZ, {.visible = false}}},
        {&Fruit_miniGame::counterPlate, {"Fruit_Counting_Button.png", {ip + kCornerX, 707.5f}, Scale::fit(), kCounterZ}},
        {&Fruit_miniGame::catchZone, {"Fruit_Basket_Front.png", {middle.x, kCatchZoneY},
                                      Scale::fitTimes(kCatchZoneScale.x, kCatchZoneScale.y), kCatchZoneZ, {.visible = false}}},
    });
    // Both halves take the same scale here and the same position in onTouchMoved; treating them
    // differently would pull the basket apart.
    for (Sprite* part : {basketBack, basketFront}) part->setScale(kBasketScale.x, kBasketScale.y);
    // The zone stays invisible; only its box and its position are used.
    catchZone->setColor(Color3B{255, 0, 0});

    counterLabel = Label::createWithTTF(std::to_string(caught), "FRABK.TTF", kCounterFontSize, kCounterBox,
                                        TextHAlignment::Center, TextVAlignment::Top);
    counterLabel->setTextColor(kCounterColour);
    counterLabel->enableBold();
    counterLabel->setPosition(ip + kCornerX, 710);
    addChild(counterLabel, kCounterZ);

    nextFruitTag = 1;
    // One fruit falls at once, ahead of the timer's first pause.
    ADDFruit();
    // A remainder of 0 to 4 plus 1 gives a pause of 1 to 5 whole seconds.
    const float firstDrop = float(Random::system32() % kFirstDropChoices + 1);
    schedule([this](float) { ADDFruit(); }, kDropKey, kDropInterval, kRepeatForever, firstDrop);
    // Started last, since a catch writes to the counter label and reads the basket and the zone,
    // all of which must exist.
    schedule([this](float) { Check_Fruit(); }, kCatchKey);
}

void Fruit_miniGame::ADDFruit() {
    const int kind = Random::randomInt(1, kFruitKinds);
    Sprite* fruit = Sprite::create("Fruit_Mini_" + std::to_string(kind) + ".png");
    const float x = float(int(Random::system32() % kDropXChoices) + kDropXFrom);
    fruit->setPosition(x, kDropY);
    fitToScreen(fruit);
    // The number only goes up, so a tag is not used twice and a lookup cannot return a later fruit
    // in place of one that has gone.
    const int tag = kFruitTagBase + nextFruitTag;
    fruit->setTag(tag);
    addChild(fruit, kFruitZ);
    // The fruit keeps its x and removes itself at the bottom; a miss costs nothing.
    fruit->runAction(seq(moveTo(kFallTime, {x, kFallTo}), removeSelf()));
    liveFruitTags.push_back(tag);
    log("fruit tag = %d", nextFruitTag);
    ++nextFruitTag;
}

void Fruit_miniGame::Check_Fruit() {
    // Fruits that fell out of the screen or into the basket are gone for good.
    std::erase_if(liveFruitTags, [this](int tag) { return getChildByTag(tag) == nullptr; });
    // The clean-up above guarantees that each remaining tag still has a node, so the lookup below
    // needs no null test.
    for (int tag : liveFruitTags) {
        Node* fruit = getChildByTag(tag);
        log("ballon_view %d", tag - kFruitTagBase);
        // At most one fruit is caught per run; another one in reach is left for the next run.
        if (isCatching(fruit)) {
            catchFruit(fruit);
            return;
        }
    }
}

// All four tests must hold. A fruit 60 to the side and 80 below the zone's middle is exactly 100
// away and still counts if the boxes overlap; at the same side distance but 8 above the middle it
// has to fall further first.
bool Fruit_miniGame::isCatching(const Node* fruit) const {
    return fruit->getBoundingBox().intersectsRect(catchZone->getBoundingBox()) &&
           !patterns::markedByOpacity(fruit, kCaughtOpacity) &&
           fruit->getPosition().distance(catchZone->getPosition()) <= kCatchReach &&
           fruit->getPositionY() <= catchZone->getPositionY();
}

void Fruit_miniGame::catchFruit(Node* fruit) {
    ++caught;
    log("counter %d", caught);
    counterLabel->setString(std::to_string(caught));

    // The fruit stays in the tag list for the 0.2 s of its last move, and this mark keeps it from
    // being counted again.
    fruit->setOpacity(kCaughtOpacity);
    // Puts the fruit behind the basket's front half, which is at z 4, so it seems to drop inside.
    fruit->setLocalZOrder(kCaughtFruitZ);
    // Ends the fall first; otherwise two moves would pull the fruit towards different places.
    fruit->stopAllActions();
    const Vec2 intoBasket = basketBack->getPosition() + Vec2(0, kIntoBasketAbove);
    fruit->runAction(seq(spawn(moveTo(kIntoBasketTime, intoBasket), scaleTo(kIntoBasketTime, 0)), removeSelf()));
    playEffect("liquid Drop.mp3");

    // The count rises by one per catch, so each of these equalities is met once. Between 50 and 55
    // fruits keep dropping while the counter is hidden, and those already in the air at 55 can
    // still be caught.
    if (caught == kLastDrops) {
        unschedule(kDropKey);
    } else if (caught == kGoal) {
        playEffect("ViewDone.mp3");
        const Size win = Stage::get().designSize();
        patterns::burstAt(this, "Leaf.plist", {win.width / 2, kLeafBurstY})->setLocalZOrder(kLeafBurstZ);
        counterLabel->setVisible(false);
        nextButton->setVisible(true);
        nextButton->runAction(forever(seq(scaleTo(kNextPulseHalf, kNextPulseDepth), scaleTo(kNextPulseHalf, 1))));
    }
}

bool Fruit_miniGame::onTouchBegan(Touch*, Event*) {
    // Only a touch that begins on the basket's back half starts a drag; sliding onto the basket
    // later does not.
    if (patterns::hits(basketBack, touchPoint)) dragging = 1;
    return true;
}

void Fruit_miniGame::onTouchMoved(Touch*, Event*) {
    const float ip = float(iphonePos);
    const float x = touchPoint.x;
    // Outside the limits the move is ignored, not clamped: the basket waits at its last valid x
    // until the finger comes back into range.
    if (dragging != 1 || x < kBasketLeftmost - ip || x > ip + kBasketRightmost) return;
    for (Sprite* part : {basketBack, basketFront}) part->setPosition(x, kBasketY);
    // Only x follows. The zone keeps its height of 232 even when the first drag lifts the basket
    // from 174 to 184.
    catchZone->setPositionX(x);
}

void Fruit_miniGame::onTouchEnded(Touch*, Event*) {
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Food_Level, SceneExit::kBackButton);
    // The next button's area works whether or not the button shows yet.
    if (patterns::hits(nextButton, touchPoint))
        SceneExit::pressAndLeave(this, nextButton, scenes::fruit_juice, SceneExit::kThumbnail);
    // Reset on each release, wherever it happens, so the next touch has to grab the basket anew.
    dragging = 0;
}
