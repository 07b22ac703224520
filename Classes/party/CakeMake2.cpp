// Baking the cake: the scene's nodes, its guide (SetFood, ToolComplete), the dispatch of the
// three touch handlers and the cream phase (butter, sugar, milk, blender, parking the bowl).
#include "party/CakeMake2.h"

#include <cstdio>

#include "action/Builders.h"
#include "kit/DragHome.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using patterns::opacityNow;
using patterns::scaleNow;
using NodeRows::Scale;

namespace {

// ---- the kitchen
constexpr float kBatterY = 90;  // the finished batter inside the batter bowl
constexpr Vec2 kShelfBlenderAt{180, 450};
constexpr float kShelfBlenderTurn = -90;
constexpr float kShelfBlenderScale = 0.85f;
constexpr Vec2 kBlenderGrip{0.75f, 0.25f};
constexpr Vec2 kOffStage{-500, -500};
constexpr Vec2 kHeldBlenderStart{-380, -450};
// The jar is placed in the blender picture's own coordinates, so the negative y puts its middle
// below the picture's bottom edge.
constexpr float kJarShiftX = -28, kJarY = -60;  // the blender's jar, from the middle of its picture
constexpr Vec2 kSugarAt{150, 240};
constexpr Vec2 kMilkAt{680, 270};
constexpr Vec2 kButterDishHome{870, 190};
// These spots are relative to the butter dish, because the pieces are its children; kBowlButterAt
// is relative to the front of the cream bowl in the same way.
constexpr Vec2 kDishButterAt[CakeMake2::kButterPieces] = {{80, 50}, {140, 70}, {85, 98}};

// ---- the cream bowl
constexpr Vec2 kCreamBowlStart{-385, 230};
constexpr Vec2 kCreamBowlHome{385, 230};
constexpr float kCreamBowlArrives = 0.3f;
constexpr Vec2 kHeldCartonStart{-500, 230};
constexpr Vec2 kSugarGrip{0.5f, 0.3f};
// Anchoring a stream at its top centre makes its position the point it falls from, with the
// picture hanging below.
constexpr Vec2 kStreamTop{0.5f, 1};
constexpr Vec2 kSugarStreamAt{390.5f, 380.5f};
constexpr Vec2 kMilkStreamAt{390.5f, 375.5f};
constexpr Vec2 kBowlMilkAt{105, 100};
constexpr Vec2 kBowlButterAt[CakeMake2::kButterPieces] = {{90, 130}, {120, 130}, {150, 130}};
constexpr Vec2 kBowlSugarAt{105, 75};
constexpr Vec2 kCreamAt{105, 105};
constexpr Vec2 kBowlHintAt{385, 390};
constexpr Vec2 kParkingHintAt{498.5f, 427.5f};
constexpr int kHintZ = 9, kHandZ = 20;

// ---- pans, oven, plate and knife
constexpr Vec2 kPanStart{-400, 195};
constexpr float kPanBatterRise = 15, kPanCakeRise = 10;  // above the middle of the pan front
constexpr float kPanCakeScaleX = 1.35f, kPanCakeScaleY = 1.22f;
constexpr Vec2 kPourStreamAt{437, 379};
constexpr Vec2 kPourStreamGrip{0.8f, 1};
constexpr Vec2 kOvenStart{-400, 300};
constexpr Vec2 kCountDownAt{565, 110};
constexpr float kCountDownSize = 35;
constexpr Vec2 kStartButtonAt{646, 371.5f};
constexpr Vec2 kStopButtonAt{646, 283.5f};
constexpr Vec2 kOvenHintAt{342, 205};
constexpr Vec2 kPlateStart{-270, 190};
constexpr Vec2 kCakeLayerStart{580, 290};
constexpr Vec2 kHeldKnifeStart{-370, 390};
constexpr Vec2 kKnifeGrip{0.2f, 0.9f};

// ---- the guide
constexpr Vec2 kHandFromItem{30, 0};          // the hand starts just right of what it shows
constexpr Vec2 kBowlHandBelowHint{0, -90};    // steps 1..4 end below the bowl hint
constexpr Vec2 kParkHandBelowHint{0, -50};    // step 5 ends below the parking hint
constexpr Vec2 kPourHintAt{529, 384};
constexpr Vec2 kPourHandEnd{529, 234};
constexpr Vec2 kDoorHandAt{344.5f, 299};
constexpr float kSugarHandTravel = 0.7f;
constexpr float kHandTravel = 1;

// ---- the cream phase
constexpr int kDishCarried = 8;
constexpr float kSnapReach = 40;  // sugar and milk pour when this close to the bowl hint
// the butter dish tips its butter into the bowl
constexpr float kDishSkewX = 20, kDishSkewY = -20;
// The dish tilts, holds and rights itself in 0.3 + 0.5 + 0.2 = 1 s; only then does the step end,
// and the glide home takes another 0.2 s.
constexpr float kDishTilts = 0.3f, kDishHolds = 0.5f, kDishRights = 0.2f, kDishReturns = 0.2f;
// The slide has to end as the bowl's own pieces appear: 0.3 + 0.2 = 0.5 s, which is
// kButterLandsAfter. Changing one of the three without the others shows the butter twice or leaves
// a gap.
constexpr float kButterSlidesAfter = 0.3f, kButterSlides = 0.2f;
constexpr Vec2 kDishButterSlide[CakeMake2::kButterPieces] = {{20, -80}, {20, -80}, {20, -110}};
constexpr float kButterLandsAfter = 0.5f, kButterLands = 0.2f;
// Offsets from kBowlButterAt, not positions: the first piece starts at (90, 130) and comes to rest
// at (65, 80).
constexpr Vec2 kBowlButterDrop[CakeMake2::kButterPieces] = {{-25, -50}, {-10, -50}, {0, -50}};
constexpr float kBowlButterScale = 0.85f;
// sugar and milk
constexpr Vec2 kSugarPoursAt{233.5f, 336};
constexpr Vec2 kMilkPoursAt{485, 390};
constexpr float kSugarTilt = 50, kMilkTilt = -50;
// A pour takes 0.1 + 2 + 0.1 = 2.2 s up to the end of the step, and the carton is back at 2.4 s.
// kShelfItemBack has to match that sum, since the shelf item reappears on a timer of its own.
constexpr float kCartonTilts = 0.1f, kCartonPours = 2, kCartonRights = 0.1f, kCartonReturns = 0.2f;
constexpr float kStreamFrame = 0.1f;
// Two frames of 0.1 s, ten times over, give a stream of 2 s, as long as the carton's hold in
// kCartonPours.
constexpr unsigned kStreamLoops = 10;
constexpr float kPourSoundAfter = 0.1f;
constexpr double kSugarSound = 2, kMilkSound = 1.78;
constexpr float kBowlFills = 1.8f;
constexpr float kMilkFillsAfter = 0.1f;
constexpr float kShelfItemBack = 2.4f;
// the blender
constexpr Vec2 kBlenderOverHint{60, 2};
constexpr int kBlenderZ = 6;
constexpr float kWhirlFrame = 0.2f;
constexpr unsigned kWhirlLoops = 8;
constexpr float kRestFrame = 0.01f;
constexpr float kBowlEmpties = 0.4f;
constexpr float kCreamShows = 0.2f;
constexpr float kCreamFlip = 0.3f;
constexpr unsigned kCreamFlips = 4;
constexpr float kShake = 0.1f, kShakeStep = 5;
// Four moves of 0.1 s, six times, make 2.4 s of shaking. This must stay below kBlenderDone, or the
// shake would still be moving the blender when its trip to the shelf begins.
constexpr unsigned kShakes = 6;
constexpr float kBlenderDone = 2.6f, kBlenderReturns = 0.2f;
constexpr double kMixingSound = 2;
// The sum of kBlenderDone and kBlenderReturns, so the shelf blender shows just as the held one is
// hidden.
constexpr float kBlenderBackOnShelf = 2.8f;
// parking the cream bowl
constexpr Vec2 kParkedAboveHint{0, 20};
constexpr float kClearTable = 1.2f;
constexpr float kClearedRightX = 1500, kClearedLeftX = -500;
constexpr int kParkedZ = 2;
constexpr int kCreamBowlBackCarried = 5, kCreamBowlFrontCarried = 6;
constexpr int kCartonCarried = 6, kCartonPouring = 1;

}  // namespace

// ------------------------------------------------------------------------------------- set-up

void CakeMake2::buildScene() {
    // The kitchen has to come first: buildCreamBowl places the hand at the butter dish's position.
    buildKitchen();
    buildCreamBowl();
    buildPans();
    buildOven();
    buildPlateAndKnife();
    // The cream bowl slides in from the left, then the guide starts.
    const Vec2 home(kCreamBowlHome.x, creamBowlBack->getPositionY());
    // Both halves of the bowl run the same move with the same easing, so they stay together. Only
    // the front's sequence starts the guide, which keeps SetFood from running twice.
    creamBowlBack->runAction(ease(EaseCurve::BackOut, moveTo(kCreamBowlArrives, home)));
    creamBowlFront->runAction(seq(ease(EaseCurve::BackOut, moveTo(kCreamBowlArrives, home)), call([this] { SetFood(); })));
}

// Creates the background, the back button, the parked batter bowl and the shelf items. Each row
// names the member to fill and the sprite's picture, place, scale and z order; anchors, rotation
// and child sprites are set afterwards.
void CakeMake2::buildKitchen() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&CakeMake2::background, {"Cake_Bg.png", {win.width / 2, win.height / 2}}},
        {&CakeMake2::backButton, {"Main_Level.png", {70 - float(iphonePos), 700}, Scale::fit(), 10}},
        {&CakeMake2::batterBowlBack, {"Boul_Back_1.png", kBatterBowlHome, Scale::fitTimes(kBowlParkedScale)}},
        {&CakeMake2::batterBowlFront, {"Boul_Top_1.png", kBatterBowlHome, Scale::fitTimes(kBowlParkedScale)}},
    });
    // As a child of the bowl's front with z -1, the batter is drawn behind that front but in front
    // of the separate back half, and it moves with the front.
    batter = NodeRows::addSprite(batterBowlFront, {"Mix_Anim_8.png", {batterBowlFront->getContentSize().width / 2, kBatterY},
                                                   Scale::by(1), -1});

    NodeRows::addRows(this, {
        {&CakeMake2::shelfBlender, {"Blander_Main.png", kShelfBlenderAt, Scale::by(kShelfBlenderScale)}},
        {&CakeMake2::heldBlender, {"Blander_Main.png", kHeldBlenderStart, Scale::by(1)}},
    });
    shelfBlender->setRotation(kShelfBlenderTurn);
    // The anchor is the point that setPosition places, so during a drag this part of the blender
    // sits under the finger.
    heldBlender->setAnchorPoint(kBlenderGrip);
    // Both blenders get their own jar as a child, so it follows its blender's moves, rotation and
    // visibility without further code.
    auto jarOf = [](Sprite* blender) {
        return NodeRows::addSprite(blender, {"Blander_Anim_1.png",
                                             {blender->getContentSize().width / 2 + kJarShiftX, kJarY}, Scale::fit(), -1});
    };
    heldBlenderJar = jarOf(heldBlender);
    shelfBlenderJar = jarOf(shelfBlender);

    NodeRows::addRows(this, {
        {&CakeMake2::sugar, {"Sugar.png", kSugarAt}},
        {&CakeMake2::milk, {"Milk.png", kMilkAt}},
        {&CakeMake2::butterDish, {"Butter_Dish.png", kButterDishHome}},
    });
    // The pieces are children of the dish and so are carried, tilted and returned with it;
    // moveButterDish only has to add their slide.
    for (int i = 0; i < kButterPieces; ++i)
        dishButter[i] = NodeRows::addSprite(butterDish, {"Butter_1.png", kDishButterAt[i]});
}

void CakeMake2::buildCreamBowl() {
    // The back half starts with opacity kPutAway. That opacity doubles as a state mark: the bowl
    // cannot be picked up until moveBlender sets it to kCanPickUp. The streams at z 2 lie between
    // the back at 0 and the front at 3, so they seem to fall inside the bowl.
    NodeRows::addRows(this, {
        {&CakeMake2::creamBowlBack, {"Boul_Back_2.png", kCreamBowlStart, Scale::fit(), 0, {.opacity = kPutAway}}},
        {&CakeMake2::heldSugar, {"Sugar_Open.png", kHeldCartonStart, Scale::fit(), 3}},
        {&CakeMake2::sugarStream, {"Sugar_Anim_1.png", kSugarStreamAt, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake2::milkStream, {"Milk_Anim_1.png", kMilkStreamAt, Scale::fit(), 2, {.visible = false}}},
        {&CakeMake2::creamBowlFront, {"Boul_Top_2.png", kCreamBowlStart, Scale::fit(), 3}},
    });
    // The anchor is also the pivot, so the sugar tilts about the point that the finger held.
    heldSugar->setAnchorPoint(kSugarGrip);
    sugarStream->setAnchorPoint(kStreamTop);
    milkStream->setAnchorPoint(kStreamTop);

    // What goes into the cream bowl, drawn behind its front.
    NodeRows::addRows(this, creamBowlFront, {{&CakeMake2::bowlMilk, {"Milk_Boul.png", kBowlMilkAt, Scale::by(1), -1, {.opacity = 0}}}});
    // The butter is switched on at once when it lands, so it starts invisible; milk, sugar and
    // cream fade in, so they start visible with opacity 0.
    for (int i = 0; i < kButterPieces; ++i)
        bowlButter[i] = NodeRows::addSprite(creamBowlFront, {"Butter_1.png", kBowlButterAt[i], Scale::by(1), -1, {.visible = false}});
    NodeRows::addRows(this, creamBowlFront, {
        {&CakeMake2::bowlSugar, {"Sugar_Boul.png", kBowlSugarAt, Scale::by(1), -1, {.opacity = 0}}},
        {&CakeMake2::cream, {"Buter_Mix.png", kCreamAt, Scale::by(1), -1, {.opacity = 0}}},
    });

    bowlHint = HandHint::addDropHint(this, kBowlHintAt, kHintZ, ParticleSystem::PositionType::Free);
    parkingHint = HandHint::addDropHint(this, kParkingHintAt, kHintZ, ParticleSystem::PositionType::Free);
    // The hand's z of 20 keeps it above the items it points at, including a dish carried at z 8.
    NodeRows::addRows(this, {
        {&CakeMake2::heldMilk, {"Milk_Open.png", kHeldCartonStart, Scale::fit(), 3}},
        {&CakeMake2::hand, {"Hand_indication.png", butterDish->getPosition(), Scale::by(1), kHandZ, {.visible = false}}},
    });
}

// Each pan is two scene sprites, a back at z 0 and a front at z 5, with batter and cake as
// children behind the front. The halves have to be moved together, while the contents follow the
// front by themselves.
void CakeMake2::buildPans() {
    for (int n = 0; n < kPanCount; ++n) panBacks[n] = NodeRows::addSprite(this, {"Owen_Boul_Back.png", kPanStart});
    for (int n = 0; n < kPanCount; ++n)
        panFronts[n] = NodeRows::addSprite(this, {"Owen_Boul_Top.png", kPanStart, Scale::fit(), 5});
    for (int n = 0; n < kPanCount; ++n) {
        const Size pan = panFronts[n]->getContentSize();
        const float middle = pan.width / 2;
        // Scale 0 keeps the batter unseen in an empty pan; the baked cake below is hidden by
        // opacity instead.
        panBatters[n] = NodeRows::addSprite(panFronts[n], {"Owan_Boul_Cake_1.png", {middle, pan.height / 2 + kPanBatterRise},
                                                           Scale::by(0), -1});
        panCakes[n] = NodeRows::addSprite(panFronts[n], {"Owan_Boul_Cake_2.png", {middle, pan.height / 2 + kPanCakeRise},
                                                         Scale::by(1), -1, {.opacity = 0}});
        // The cake is stretched unevenly, which replaces the uniform scale given in its row.
        panCakes[n]->setScale(kPanCakeScaleX, kPanCakeScaleY);
    }
    pourStream = NodeRows::addSprite(this, {"Cake_Anim_1.png", kPourStreamAt, Scale::by(0), 14});
    pourStream->setAnchorPoint(kPourStreamGrip);
}

// The door is a sprite of its own, added after the oven at the same place and z, so it is drawn
// over it. Its tag holds the stage the door is in, beginning with kDoorFirstOpening.
void CakeMake2::buildOven() {
    NodeRows::addRows(this, {
        {&CakeMake2::oven, {"Main_Owen.png", kOvenStart, Scale::by(1), 5}},
        {&CakeMake2::ovenDoor, {"Main_Owen_Door.png", kOvenStart, Scale::by(1), 5, {.tag = kDoorFirstOpening}}},
    });
    countDownLabel = Label::createWithTTF(std::to_string(countDown), "FRABK.TTF", kCountDownSize, Size(0, 0),
                                          TextHAlignment::Left, TextVAlignment::Top);
    countDownLabel->setPosition(kCountDownAt);
    // As a child the countdown slides in with the oven, and its position is measured within the
    // oven's picture. The two buttons are children of the scene and keep fixed stage positions.
    oven->addChild(countDownLabel);
    // The start and stop buttons are invisible hit areas on the oven's panel.
    NodeRows::addRows(this, {
        {&CakeMake2::startButton, {"brush.png", kStartButtonAt, Scale::by(1), 0, {.opacity = kStartUsed, .visible = false}}},
        {&CakeMake2::stopButton, {"brush.png", kStopButtonAt, Scale::by(1), 5, {.visible = false}}},
    });
    ovenHint = HandHint::addDropHint(this, kOvenHintAt, kHintZ, ParticleSystem::PositionType::Free);
    ovenHint->setTag(kHintIntoOven);
}

void CakeMake2::buildPlateAndKnife() {
    NodeRows::addRows(this, {{&CakeMake2::plate, {"Butter_Dish.png", kPlateStart}}});
    // The layers use the same picture as the cakes in the pans and stay hidden at the start.
    for (int n = 0; n < kPanCount; ++n)
        cakeLayers[n] = NodeRows::addSprite(this, {"Owan_Boul_Cake_2.png", kCakeLayerStart, Scale::fit(), 0, {.visible = false}});
    // Every layer carries its own cream top at opacity 0, centred on it, so the cream moves with
    // the layer.
    for (int n = 0; n < kPanCount; ++n) {
        const Size layer = cakeLayers[n]->getContentSize();
        creamTops[n] = NodeRows::addSprite(cakeLayers[n], {"Cake_Buter_Top.png", {layer.width / 2, layer.height / 2},
                                                           Scale::by(1), 0, {.opacity = 0}});
    }
    NodeRows::addRows(this, {
        {&CakeMake2::shelfKnife, {"Knif.png", kPlateStart}},
        {&CakeMake2::heldKnife, {"Knif.png", kHeldKnifeStart, Scale::fit(), 5, {.tag = kKnifeClean}}},
        {&CakeMake2::knifeTip, {"brush.png", kPlateStart, Scale::fit(), 0, {.visible = false}}},
    });
    // The knife is held near the top left of its picture, the anchor being at 0.2 of the width and
    // 0.9 of the height.
    heldKnife->setAnchorPoint(kKnifeGrip);
    heldKnife->setFlippedX(true);
}

// -------------------------------------------------------------------------------- the guide

void CakeMake2::SetFood() {
    log("Cake2====FoodNo %d", step);
    using Step = HandHint::GuideStep;
    constexpr auto drag = Step::Hint::Drag;
    constexpr auto always = HandHint::Loop::Forever;
    constexpr auto shown = HandHint::Reveal::ShowThenWait;
    // A spot is a node with an offset from it; where the node is null, as in the pour and the door
    // tap, the second value is a stage position.
    const HandHint::Spot toBowl{bowlHint, kBowlHandBelowHint};
    // The three pours share one row. Besides the hand's path it carries a callback that marks the
    // batter bowl as ready to be picked up and moves the bowl hint from the cream bowl to the pan.
    const Step pour{drag, {batterBowlBack, kHandFromItem}, {nullptr, kPourHandEnd}, kHandTravel, shown, always, [this] {
                        batterBowlBack->setOpacity(kCanPickUp);
                        bowlHint->setPosition(kPourHintAt);
                    }};
    // From the butter (kButterStep) to the oven (kOvenStep).
    const Step guide[] = {
        {drag, {butterDish}, toBowl, kHandTravel, shown, always},
        {drag, {sugar, kHandFromItem}, toBowl, kSugarHandTravel, shown, always},
        {drag, {milk, kHandFromItem}, toBowl, kHandTravel, shown, always},
        {drag, {shelfBlender, kHandFromItem}, toBowl, kHandTravel, shown, always},
        {drag, {creamBowlBack, kHandFromItem}, {parkingHint, kParkHandBelowHint}, kHandTravel, shown, always},
        pour, pour, pour,
        {Step::Hint::Tap, {nullptr, kDoorHandAt}, {}, kHandTravel, shown, always},
    };
    // The step picks the row by its distance from kButterStep, so the rows must keep the order of
    // the steps, and step must lie between kButterStep and kOvenStep, or the index leaves the
    // table.
    HandHint::runGuide(hand, guide, step - kButterStep);
}

void CakeMake2::ToolComplete() {
    playEffect(kSparkleSound);
    // The sparkle belongs to the vessel in use: the cream bowl before the pours, the current pan
    // from then on. A null pan back just means no sparkle.
    Node* at = step < kFirstPourStep ? static_cast<Node*>(creamBowlFront) : panBack(panIndex);
    if (at) patterns::burstAt(this, kSparkle, at->getPosition())->setLocalZOrder(kSparkleZ);
    // The step is advanced before either branch runs, since SetFood reads the new value; done
    // keeps the old one. After a pour changePans takes over instead of the guide, the last pour
    // included.
    const int done = step++;
    if (done >= kFirstPourStep && done <= kLastPourStep) changePans();
    else SetFood();
}

void CakeMake2::GoNext() { changeScene(scenes::CakeDecoration, kToDecorationFade); }

// The wait runs as an action on the hand, so stopping the hand's actions also cancels a hint that
// has not started yet.
void CakeMake2::handAfter(float seconds, std::function<void()> start) {
    hand->runAction(seq(delay(seconds), call(std::move(start))));
}

// The path is taken by value because its loop is changed here and the copy has to outlive this
// call inside the delayed callback.
void CakeMake2::handDragAfter(float seconds, HandHint::Path path) {
    path.loop = HandHint::Loop::Forever;
    handAfter(seconds, [this, path] { HandHint::drag(hand, path); });
}

// Shared start of a drag. The value stored in dragged chooses the row that the move and end
// handlers use until something sets it back to kNothing.
void CakeMake2::pickUp(Dragged what) {
    playEffect(kTapSound);
    HandHint::stop(hand);
    dragged = what;
}

// ------------------------------------------------------------------------------ the touches

bool CakeMake2::onTouchBegan(Touch*, Event*) {
    log("Food No%d", step);
    // While the batter bowl pours or glides home, the child waits.
    if (!patterns::isIdle(batterBowlBack)) return false;
    // The order counts: the first match takes the touch and the rest are not asked. The pan and
    // layer pickups are tried only when no earlier item was hit, and loading decides between them.
    if (pickUpCreamPhaseItem() || pickUpBatterBowl() || pressOvenControls()) return true;
    if (loading) pickUpPanAtOven();
    else pickUpForLayers();
    // The touch is claimed even if nothing was picked up, because the back button is tested in
    // onTouchEnded and needs that event.
    return true;
}

// Maps the held item to its move and release methods. kNothing has an empty row, so a touch
// without an item has nothing to call.
const DragHome::DragRow<CakeMake2>& CakeMake2::dragRow(Dragged what) {
    using C = CakeMake2;
    // By Dragged, from kNothing to kKnife.
    static const DragHome::DragRow<CakeMake2> kDrags[] = {
        {},
        {&C::moveButterDish, &C::letGoCreamPhaseItem},
        {&C::moveSugar, &C::letGoCreamPhaseItem},
        {&C::moveMilk, &C::letGoCreamPhaseItem},
        {&C::moveBlender, &C::letGoCreamPhaseItem},
        {&C::moveCreamBowl, &C::letGoCreamPhaseItem},
        {&C::moveBatterBowl, &C::letGoBatterBowl},
        {&C::movePanIntoOven, &C::letGoPan},
        {&C::moveStackOutOfOven, &C::letGoPan},
        {&C::movePanOntoPlate, &C::letGoPan},
        {&C::moveKnife, &C::letGoKnife},
    };
    // This catches a missing or extra row but not a wrong order; a new Dragged value needs its row
    // at the same index.
    static_assert(std::size(kDrags) == kKnife + 1);
    return kDrags[what];
}

// The handlers ignore their Touch argument and work from the shared touchPoint.
void CakeMake2::onTouchMoved(Touch*, Event*) { DragHome::moved(this, dragRow(dragged)); }

void CakeMake2::onTouchEnded(Touch*, Event*) {
    // The back button acts in every phase, even at the end of a drag; the drag still ends.
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::BirthdayScreen, SceneExit::kHomeAtOnce);
    DragHome::letGo(this, dragRow(dragged));
}

// -------------------------------------------------------------------------- the cream phase

bool CakeMake2::pickUpCreamPhaseItem() {
    using patterns::hits;
    // The butter dish has no step of its own: it can be taken until it has been emptied.
    if (hits(butterDish, touchPoint) && patterns::isIdle(butterDish) && patterns::markedByOpacity(butterDish, kCanPickUp)) {
        pickUp(kButterDish);
        bowlHint->setVisible(true);
        butterDish->setLocalZOrder(kDishCarried);
        butterDish->setPosition(touchPoint);
        return true;
    }
    // The visibility test stops a second pour: the step stays kSugarStep until 2.2 s into the
    // pour, but the shelf sugar is hidden from the moment it is taken. Milk and blender rely on
    // the same pair of tests.
    if (hits(sugar, touchPoint) && step == kSugarStep && sugar->isVisible()) {
        takeFromShelf(sugar, heldSugar, kSugar);
        return true;
    }
    if (hits(milk, touchPoint) && step == kMilkStep && milk->isVisible()) {
        takeFromShelf(milk, heldMilk, kMilk);
        return true;
    }
    if (hits(shelfBlender, touchPoint) && step == kBlenderStep && shelfBlender->isVisible()) {
        takeFromShelf(shelfBlender, heldBlender, kBlender);
        return true;
    }
    // The opacity mark stands in for a step test here. moveBlender sets it 2.8 s after mixing
    // starts, and parking the bowl clears it.
    if (hits(creamBowlBack, touchPoint) && patterns::markedByOpacity(creamBowlBack, kCanPickUp)) {
        pickUp(kCreamBowl);
        parkingHint->setVisible(true);
        // The back goes one below the front, so the cream, a child of the front at z -1, still
        // shows between the two.
        creamBowlBack->setLocalZOrder(kCreamBowlBackCarried);
        creamBowlFront->setLocalZOrder(kCreamBowlFrontCarried);
        return true;
    }
    return false;
}

// Swaps the shelf picture for its held copy under the finger. The shelf sprite is only hidden and
// keeps its position, which the return trips use as their target.
void CakeMake2::takeFromShelf(Sprite* shelf, Sprite* held, Dragged what) {
    pickUp(what);
    shelf->setVisible(false);
    held->setPosition(touchPoint);
    held->setVisible(true);
    held->setLocalZOrder(kCartonCarried);
    bowlHint->setVisible(true);
}

// The dish follows the finger until its box meets the bowl hint's; then the tipping plays by
// itself and the drag is over.
void CakeMake2::moveButterDish() {
    butterDish->setPosition(touchPoint);
    if (!DragHome::boxesMeet(butterDish, bowlHint)) return;
    butterDish->setLocalZOrder(0);
    // Marks the dish as emptied, so pickUpCreamPhaseItem will not take it again.
    butterDish->setOpacity(kPutAway);
    bowlHint->setVisible(false);
    butterDish->setPosition(bowlHint->getPosition());
    // The step ends before the dish travels home, so the hint for the sugar can start while the
    // dish is still moving.
    butterDish->runAction(seq(skewTo(kDishTilts, kDishSkewX, kDishSkewY), delay(kDishHolds), skewTo(kDishRights, 0, 0),
                              call([this] { ToolComplete(); }), moveTo(kDishReturns, kButterDishHome)));
    for (int i = 0; i < kButterPieces; ++i)
        dishButter[i]->runAction(seq(delay(kButterSlidesAfter), moveBy(kButterSlides, kDishButterSlide[i]), hide()));
    playEffect(kPutSound);
    for (int i = 0; i < kButterPieces; ++i)
        bowlButter[i]->runAction(seq(delay(kButterLandsAfter), show(), moveBy(kButterLands, kBowlButterDrop[i]),
                                     scaleNow(kBowlButterScale)));
    // Clearing the drag here, with the finger still down, keeps further moves from starting the
    // pour again and the release from gliding the dish home.
    dragged = kNothing;
}

void CakeMake2::moveSugar() {
    heldSugar->setPosition(touchPoint);
    if (!DragHome::within(heldSugar->getPosition(), bowlHint->getPosition(), kSnapReach)) return;
    // Sugar pours from the left of the bowl, at x 233.5 against 385, and milk from the right at
    // 485, hence their opposite tilts.
    pourCarton({.held = heldSugar, .shelf = sugar, .pourAt = kSugarPoursAt, .tilt = kSugarTilt, .stream = sugarStream,
                .frames = {"Sugar_Anim_1.png", "Sugar_Anim_2.png"}, .sound = "Suger_Flour.mp3", .soundSeconds = kSugarSound,
                .soundOn = heldSugar, .inBowl = bowlSugar, .fillsAfter = 0});
}

void CakeMake2::moveMilk() {
    heldMilk->setPosition(touchPoint);
    if (!DragHome::within(heldMilk->getPosition(), bowlHint->getPosition(), kSnapReach)) return;
    pourCarton({.held = heldMilk, .shelf = milk, .pourAt = kMilkPoursAt, .tilt = kMilkTilt, .stream = milkStream,
                .frames = {"Milk_Anim_1.png", "Milk_Anim_2.png"}, .sound = "MilkFlow.mp3", .soundSeconds = kMilkSound,
                .soundOn = milkStream, .inBowl = bowlMilk, .fillsAfter = kMilkFillsAfter});
}

// Plays one pour for sugar or milk as parallel actions on the carton, stream, contents and shelf
// item, matched only by their durations. The callback captures just this, so the Carton need not
// outlive the call.
void CakeMake2::pourCarton(const Carton& c) {
    bowlHint->setVisible(false);
    c.held->setPosition(c.pourAt);
    // At z 1 the carton is behind both the stream and the bowl's front while it pours.
    c.held->setLocalZOrder(kCartonPouring);
    dragged = kNothing;
    c.stream->runAction(seq(show(), animate({c.frames[0], c.frames[1]}, kStreamFrame, kStreamLoops), hide()));
    c.soundOn->runAction(seq(delay(kPourSoundAfter), SoundAction::create(c.sound, c.soundSeconds)));
    // Turning to 0 rather than back by the tilt leaves the carton upright for sure. It is hidden
    // at 2.4 s, when the shelf item is shown again.
    c.held->runAction(seq(rotateBy(kCartonTilts, c.tilt), delay(kCartonPours), rotateTo(kCartonRights, 0),
                          call([this] { ToolComplete(); }), moveTo(kCartonReturns, c.shelf->getPosition()), hide()));
    c.inBowl->runAction(seq(delay(c.fillsAfter), fadeTo(kBowlFills, 255)));
    c.shelf->runAction(seq(delay(kShelfItemBack), show()));
}

// The blender snaps when its box meets the hint's, not by distance like the cartons. It then
// stands at (385, 390) + (60, 2) = (445, 392) and mixes without the finger.
void CakeMake2::moveBlender() {
    heldBlender->setPosition(touchPoint);
    if (!DragHome::boxesMeet(heldBlender, bowlHint)) return;
    bowlHint->setVisible(false);
    heldBlender->setLocalZOrder(kBlenderZ);
    heldBlender->setPosition(bowlHint->getPosition() + kBlenderOverHint);
    heldBlenderJar->setTexture("Blander_Anim_2.png");
    Animate* whirl = animate({"Blander_Anim_3.png", "Blander_Anim_2.png"}, kWhirlFrame, kWhirlLoops);
    Animate* rest = animate({"Blander_Anim_1.png"}, kRestFrame);
    bowlMilk->runAction(fadeTo(kBowlEmpties, 0));
    bowlSugar->runAction(fadeTo(kBowlEmpties, 0));
    // The cream appears and swirls (mirrored and back) while the blender runs.
    cream->runAction(seq(fadeTo(kCreamShows, 255),
                         repeat(seq(scaleNow(-1, 1), delay(kCreamFlip), scaleNow(1, 1), delay(kCreamFlip)), kCreamFlips),
                         call([this] { ToolComplete(); })));
    // The four moves add up to zero, so each round ends where it began and the blender does not
    // drift.
    heldBlender->runAction(repeat(seq(moveBy(kShake, {-kShakeStep, -kShakeStep}), moveBy(kShake, {kShakeStep, kShakeStep}),
                                      moveBy(kShake, {kShakeStep, kShakeStep}), moveBy(kShake, {-kShakeStep, -kShakeStep})),
                                  kShakes));
    heldBlenderJar->runAction(seq(delay(kBlenderDone), rest));
    // A second action on the same node, running beside the shake; its delay of 2.6 s lets the 2.4
    // s of shaking finish first.
    heldBlender->runAction(seq(delay(kBlenderDone), moveTo(kBlenderReturns, shelfBlender->getPosition()), hide()));
    heldBlender->runAction(seq(delay(kPourSoundAfter), SoundAction::create("mixing.mp3", kMixingSound)));
    shelfBlender->runAction(seq(delay(kBlenderBackOnShelf), show()));
    // The bowl becomes takeable only once the blender is back on the shelf, 0.2 s after the step
    // has changed.
    creamBowlBack->runAction(seq(delay(kBlenderBackOnShelf), opacityNow(kCanPickUp)));
    heldBlenderJar->runAction(whirl);
    dragged = kNothing;
}

void CakeMake2::moveCreamBowl() {
    // Both halves are moved to the finger together, since they are separate sprites of the scene.
    DragHome::follow({creamBowlBack, creamBowlFront}, touchPoint);
    if (!DragHome::boxesMeet(creamBowlFront, parkingHint)) return;
    creamBowlBack->setOpacity(kPutAway);
    parkingHint->setVisible(false);
    for (Sprite* part : {creamBowlBack, creamBowlFront}) {
        part->setPosition(parkingHint->getPosition() + kParkedAboveHint);
        part->setScale(kBowlParkedScale);
    }
    dragged = kNothing;
    // The cream phase's things leave the table.
    butterDish->runAction(moveTo(kClearTable, {kClearedRightX, butterDish->getPositionY()}));
    milk->runAction(moveTo(kClearTable, {kClearedRightX, milk->getPositionY()}));
    sugar->runAction(moveTo(kClearTable, {kClearedLeftX, sugar->getPositionY()}));
    // The step is set directly rather than through ToolComplete, so parking gives no sparkle and
    // does not start the next hint from here.
    step = kFirstPourStep;
    creamBowlBack->setLocalZOrder(kParkedZ);
    creamBowlFront->setLocalZOrder(kParkedZ);
    slidePan(1, kPanPourX, true);
}

// Runs when the finger lifts before the item has reached its place. The step is unchanged, so the
// child can take the item again.
void CakeMake2::letGoCreamPhaseItem() {
    switch (dragged) {
        case kButterDish:
            bowlHint->setVisible(false);
            DragHome::glide({{butterDish, kButterDishHome}}, DragHome::glideSeconds(butterDish->getPosition(), kButterDishHome));
            break;
        case kSugar: returnToShelf(heldSugar, sugar, [] { return seq(hide(), place(kOffStage)); }); break;
        case kMilk: returnToShelf(heldMilk, milk, [] { return seq(hide(), place(kOffStage)); }); break;
        // The held blender waits off stage, shown, for the next time.
        case kBlender: returnToShelf(heldBlender, shelfBlender, [] { return seq(hide(), place(kOffStage), show()); }); break;
        case kCreamBowl: {
            parkingHint->setVisible(false);
            // One duration, worked out from the front's distance, serves both halves, so they
            // arrive together.
            const float t = DragHome::glideSeconds(creamBowlFront->getPosition(), kCreamBowlHome);
            DragHome::glide({{creamBowlFront, kCreamBowlHome}, {creamBowlBack, kCreamBowlHome}}, t);
            break;
        }
        default: break;
    }
    // Reset last, because the switch above still needs to know what was held.
    dragged = kNothing;
}

// The closing action comes as a function, so a new action is built for each return instead of one
// being reused.
void CakeMake2::returnToShelf(Sprite* held, Sprite* shelf, const std::function<FiniteTimeAction*()>& then) {
    bowlHint->setVisible(false);
    const float t = DragHome::glideSeconds(held->getPosition(), shelf->getPosition());
    DragHome::glide({{held, shelf->getPosition()}}, t, then);
    // The same duration as the glide, so the shelf item shows when its held copy arrives; until
    // then it is invisible and cannot be taken.
    shelf->runAction(seq(delay(t), show()));
}
