/*
 * Runs a feeding game as a small state machine driven by touches. Choosing a thumbnail shows a
 * bowl and clears the served flag; tapping the bowl sets the flag and creates the pieces; a piece
 * is then picked up on touch-began, moved with the finger and either eaten at the mouth or
 * returned home on touch-ended. The chosen food, the piece counts and the dragged piece number
 * link these steps. Actions running on a node double as its busy mark, and keyed one-shot timers
 * bring the baby back to idling.
 */
#include "kitchen/BabyFood.h"

#include "kit/NumberedNames.h"

#include <cstdio>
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
#include "kit/SoundAction.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

// Every food: how many pieces its bowl turns into, where they lie (x from the middle of the
// window for the first three foods, from its left edge for the last two) and where its bowl stands.
struct Food {
    int pieces;
    // Decides whether serveBowl adds half the window width to x. In a 1024-wide window, -20
    // becomes 492 for the first food, while 551 in the fourth is used as it stands.
    bool xFromMiddle;
    // Only the first `pieces` entries are filled; the rest stay at their defaults and are not
    // read.
    Vec2 piece[BabyFood::kMostPieces];
    float bowlY;
};
const Food kFoods[BabyFood::kFoodCount] = {
    {2, true, {{-20, 203}, {40, 185}}, 200},
    {3, true, {{-50, 193}, {-5, 186}, {30, 173}}, 200},
    {6, true, {{-20, 193}, {-60, 153}, {2, 153}, {32, 193}, {55, 153}, {-10, 158}}, 173},
    {6, false, {{551, 145}, {563, 182.5f}, {536.5f, 211.5f}, {469, 204}, {478, 142}, {459, 176}}, 173},
    {4, false, {{518, 185}, {557, 174}, {476.5f, 169}, {518.5f, 156.5f}}, 173},
};
// Takes a food number from 1 to 5, not an index; 0, meaning none chosen, would read before the
// table.
const Food& food(int number) { return kFoods[number - 1]; }

constexpr const char* kTapSound = "ObjTap.mp3";

// The lion blinks: eyes shut for 0.2 s, open for 0.5 s.
constexpr float kEyesShut = 0.2f;
constexpr float kEyesOpen = 0.5f;
constexpr unsigned kEndless = 4294967295u;  // a repeat count that never runs out in practice

constexpr Vec2 kBabyPosition{500, -40};
constexpr int kBabyDress = 5;

constexpr float kThumbnailsFromX = 290;
constexpr float kThumbnailGap = 10;
constexpr float kThumbnailY = 695;
constexpr float kThumbnailPressDepth = 0.8f;
constexpr float kThumbnailPressHalf = 0.2f;

constexpr float kPlateY = 162;
constexpr float kPlateScale = 0.8f;
constexpr int kFirstBowl = 5;  // the bowl built with the scene, hidden until a food is chosen
constexpr float kHandFromPlateX = 20;
constexpr int kHandZ = 20;
// Pieces rest at z 1 to 6, their own numbers, so 7 lifts the dragged one above all its neighbours.
constexpr int kDraggedZ = 7;

// After each bite touches are refused for a second, while the baby chews.
constexpr float kChewing = 1;
constexpr int kChewSounds = 3;
constexpr float kEatenShrink = 0.3f;
constexpr float kIdleAfterBite = 1;
constexpr float kHappyAfterLastBite = 1;
constexpr float kIdleAfterHappy = 1.67f;
constexpr const char* kIdleKey = "Idle";
constexpr const char* kHappyKey = "CharHappy";


}  // namespace

void BabyFood::buildScene() {
    buildRoom();
    buildBaby();
    buildTable();
}

void BabyFood::buildRoom() {
    const Size win = Stage::get().designSize();
    const float ip = float(iphonePos);
    NodeRows::addRows(this, {
        {&BabyFood::background, {"Food_bg1.png", {win.width / 2, win.height / 2}}},
        {&BabyFood::backButton, {"Main_Level.png", {70 - ip, 700}, Scale::fit(), 100}},
        {&BabyFood::wallPanel, {"Food_bgPart1.png", {140 - ip, win.height / 2 + 75}}},
    });
    // The panel must exist by now, since its width places the sticker and the lion inside it.
    const float panelMiddle = wallPanel->getContentSize().width / 2;
    NodeRows::addRows(this, wallPanel, {
        {&BabyFood::drawing, {"Drawing_2.png", {70, 140}, Scale::by(1)}},
        {&BabyFood::sunSticker, {"Sun_Stickers_1_2.png", {panelMiddle + 10, 220}, Scale::by(1)}},
    });
    // Moves the anchor close to the top edge, so the position given above marks a point 90% of the
    // way up the drawing.
    drawing->setAnchorPoint({0.5f, 0.9f});
    const Size sun = sunSticker->getContentSize();
    NodeRows::addRows(this, sunSticker, {
        {&BabyFood::sunStickerFace, {"Sun_Stickers_1_1.png", {sun.width / 2, sun.height / 2}, Scale::by(1)}},
    });
    NodeRows::addRows(this, wallPanel, {{&BabyFood::lion, {"Lion_3_1.png", {panelMiddle - 30, 420}, Scale::by(1)}}});
    const Vec2 lionMiddle(lion->getContentSize().width / 2, lion->getContentSize().height / 2);
    NodeRows::addRows(this, lion, {
        {&BabyFood::lionFace, {"Lion_face_3_2.png", lionMiddle, Scale::by(1)}},
        {&BabyFood::lionEyesClosed, {"Lion_eye_off_3_3.png", lionMiddle, Scale::by(1), 0, {.visible = false}}},
    });
    // One round takes 0.2 + 0.5 = 0.7 s. The closed eyes are a separate sprite laid over the face,
    // so blinking only switches its visibility.
    lionEyesClosed->runAction(repeat(seq(show(), delay(kEyesShut), hide(), delay(kEyesOpen)), kEndless));

    NodeRows::addRows(this, {{&BabyFood::rightWallPanel, {"Food_bgPart2.png", {ip + 895, win.height / 2 - 53}}}});
    fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(ip + 895, 400);
    addChild(fishTank);
    fishTank->addAnimation(0, "Run", true);
}

void BabyFood::buildBaby() {
    baby = BabyStage::place(this, {.position = kBabyPosition,
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, false),
                                   .props = BabyStage::Props::all(),
                                   .logAnimations = false});
    // Idle works on `baby`, so it can run only after the node has been placed and stored.
    Idle();
}

void BabyFood::buildTable() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {{&BabyFood::table, {"Food_Table.png", {win.width / 2 - 5, 105}, Scale::by(1)}}});

    // Left to right, each thumbnail placed by the width of the one before it.
    float x = kThumbnailsFromX;
    for (int i = 0; i < kFoodCount; ++i) {
        thumbnails[i] = NodeRows::addSprite(this, {numbered("BabyFoodThumb%d.png", i + 1).c_str(), {x, kThumbnailY}, Scale::by(1)});
        // A first thumbnail 100 wide would put the second at 290 + 100 + 10 = 400. Changing one
        // picture's width therefore shifts all those to its right.
        x += thumbnails[i]->getContentSize().width + kThumbnailGap;
    }

    const Vec2 platePosition(win.width / 2, kPlateY);
    NodeRows::addRows(this, {
        {&BabyFood::plate, {"plate.png", platePosition, Scale::by(kPlateScale)}},
        {&BabyFood::bowl, {numbered("BabyFood_%d_1.png", kFirstBowl).c_str(), {win.width / 2, food(kFirstBowl).bowlY},
                           Scale::by(1), 0, {.visible = false}}},
        {&BabyFood::mouthTarget, {"brush.png", {win.width / 2, win.height / 2}, Scale::by(1), 0, {.visible = false}}},
        {&BabyFood::handIndication, {"Hand_indication.png", platePosition + Vec2(kHandFromPlateX, 0), Scale::by(1), kHandZ}},
    });
    // The hand pulses from the start, hidden until a food is chosen.
    HandHint::tap(handIndication, handIndication->getPosition());
    handIndication->setVisible(false);
}

void BabyFood::Idle() { BabyRig::queueIdlePlaylist(baby); }

void BabyFood::CharHappy() {
    playEffect("happay.mp3");
    BabyRig::play(baby, {"Full_Happy"});
    // Shares its key with the idle timer set after a bite, so both are known to the scheduler
    // under one name.
    scheduleOnce([this](float) { Idle(); }, kIdleKey, kIdleAfterHappy);
}

bool BabyFood::onTouchBegan(Touch*, Event*) {
    // The background carries no action except the chewing ones added by eatDraggedPiece. Running
    // anything else on it would block touches for as long as that lasts.
    if (!patterns::isIdle(background)) return false;  // still chewing the last bite
    if (served && pieceCount >= 1) pickUpPiece();
    return true;
}

void BabyFood::pickUpPiece() {
    for (int k = 1; k <= pieceCount; ++k) {
        Sprite* piece = pieces[k];
        // A piece still shrinking into the mouth has an action running and is passed over. Where
        // pieces overlap, the lowest number that passes these tests is taken.
        if (!piece || !patterns::hits(piece, touchPoint) || !patterns::isIdle(piece) || bowl->isVisible()) continue;
        playEffect(kTapSound);
        BabyRig::play(baby, {}, "Eat_Idle");
        // Saved before the piece jumps to the finger, because dropDraggedPiece needs the resting
        // place.
        homePosition = piece->getPosition();
        draggedPiece = k;
        piece->setLocalZOrder(kDraggedZ);
        piece->setPosition(touchPoint);
        return;
    }
}

void BabyFood::onTouchMoved(Touch*, Event*) {
    if (draggedPiece == 0) return;
    pieces[draggedPiece]->setPosition(touchPoint);
    // Touching boxes are enough; the finger need not be lifted. Eating resets draggedPiece to 0,
    // so further moves of the same touch return at once and the piece is counted once.
    if (pieces[draggedPiece]->getBoundingBox().intersectsRect(mouthTarget->getBoundingBox())) eatDraggedPiece();
}

void BabyFood::eatDraggedPiece() {
    // This wait does nothing by itself: it keeps the background busy, which onTouchBegan reads as
    // a reason to refuse touches.
    background->runAction(delay(kChewing));
    // The remainder is 0 to 2, so the sound number runs from 1 to 3.
    const int chew = int(Random::system32() % kChewSounds) + 1;
    background->runAction(SoundAction::create(numbered("eatSnd%d.mp3", chew), kChewing));
    ++eatenCount;
    BabyRig::play(baby, {"Eat"});
    scheduleOnce([this](float) { Idle(); }, kIdleKey, kIdleAfterBite);
    if (eatenCount == pieceCount) {
        // The timer just set would start idling at the same moment as the happy reaction. With it
        // cancelled, the reaction comes 1 s after the last bite and idling 1.67 s later, at 2.67
        // s.
        unschedule(kIdleKey);
        scheduleOnce([this](float) { CharHappy(); }, kHappyKey, kHappyAfterLastBite);
    }
    Sprite* piece = pieces[draggedPiece];
    piece->setPosition(mouthTarget->getPosition());
    // The eaten sprite stays a child at scale 0 and keeps its place in `pieces` until removePieces
    // takes it away when another food is chosen.
    piece->runAction(scaleTo(kEatenShrink, 0));
    draggedPiece = 0;
}

void BabyFood::onTouchEnded(Touch*, Event*) {
    log("Food_Pies[%d]->setPosition(Vec2(%0.2f,%0.2f));", chosenFood, touchPoint.x, touchPoint.y);
    // The order matters: the bowl is tested before a new food is chosen, so a bowl created by this
    // tap cannot be served by the same tap.
    dropDraggedPiece();
    serveBowl();
    chooseTappedFood();
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Food_Level, SceneExit::kBackButton);
}

void BabyFood::dropDraggedPiece() {
    if (draggedPiece == 0) return;
    Sprite* piece = pieces[draggedPiece];
    piece->setPosition(homePosition);
    // The tag gives back the original z: piece 3 has tag 503, so it returns to z 3.
    piece->setLocalZOrder(piece->getTag() - kPieceTagBase);
    draggedPiece = 0;
    Idle();
}

void BabyFood::serveBowl() {
    // Before the first choice the bowl exists but is hidden and chosenFood is 0. After serving, it
    // stays hidden until a thumbnail is tapped.
    if (chosenFood < 1 || served || !patterns::hits(bowl, touchPoint) || !bowl->isVisible()) return;
    playEffect(kTapSound);
    handIndication->setVisible(false);
    eatenCount = 0;
    served = true;
    bowl->setVisible(false);
    const Food& plate = food(chosenFood);
    pieceCount = plate.pieces;
    const float middle = Stage::get().designSize().width / 2;
    for (int k = 1; k <= pieceCount; ++k) {
        const Vec2 at = plate.piece[k - 1] + Vec2(plate.xFromMiddle ? middle : 0, 0);
        // The piece number is used for the file name, the z order and the tag; removal and
        // dropping depend on the last two.
        pieces[k] = NodeRows::addSprite(this, {numbered("Food%d_Pies_%d.png", chosenFood, k).c_str(), at, Scale::by(1), k,
                                               {.tag = kPieceTagBase + k}});
    }
}

void BabyFood::chooseTappedFood() {
    for (int i = 1; i <= kFoodCount; ++i) {
        Sprite* thumbnail = thumbnails[i - 1];
        // A thumbnail in its 0.4 s press animation is skipped, so a quick second tap does not
        // start over.
        if (!patterns::hits(thumbnail, touchPoint) || !patterns::isIdle(thumbnail)) continue;
        handIndication->setVisible(true);
        served = false;
        playEffect(kTapSound);
        // pieceCount still belongs to the last served food here, which is what removal needs. It
        // changes only when the new bowl is served.
        if (chosenFood >= 1) removePieces();
        thumbnail->runAction(seq(scaleTo(kThumbnailPressHalf, kThumbnailPressDepth), scaleTo(kThumbnailPressHalf, 1)));

        const Size win = Stage::get().designSize();
        // The old bowl leaves the scene before the pointer is replaced; afterwards nothing here
        // could reach it.
        removeChild(bowl);
        bowl = NodeRows::addSprite(this, {numbered("BabyFood_%d_1.png", i).c_str(), {win.width / 2, food(i).bowlY}, Scale::by(1)});
        chosenFood = i;
        return;
    }
}

void BabyFood::removePieces() {
    for (int k = 1; k <= pieceCount; ++k) {
        removeChildByTag(kPieceTagBase + k);
        // Cleared along with the child, so that no pointer to a removed sprite is left for
        // pickUpPiece to test.
        pieces[k] = nullptr;
    }
}
