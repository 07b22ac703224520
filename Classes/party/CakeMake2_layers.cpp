// Baking the cake: turning each pan over onto the plate and spreading cream over the new layer
// with the knife; after the third layer the decoration scene follows.
#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "kit/DragHome.h"
#include "kit/ScenePatterns.h"
#include "party/CakeMake2.h"

using namespace engine;
using namespace engine::act;
using patterns::opacityNow;
using patterns::scaleNow;

namespace {

// ---- turning a pan over
constexpr float kPanTurn = -180, kPanTurns = 0.2f, kPanUpsideDown = 0.3f, kPanRights = 0.2f;
constexpr Vec2 kEmptyPanAt{530, 430};
constexpr float kPanLeaves = 0.2f;
constexpr float kCakeLeavesAfter = 0.2f, kCakeLeaves = 0.2f;
constexpr Vec2 kCakeLeavesBy{0, 90};
constexpr float kLayerLandsAfter = 0.5f, kLayerLands = 0.3f;
constexpr float kPlateX = 580;
// nextLayerY begins at 200, so the three layers land at 200, 238 and 276.
constexpr float kLayerStep = 38;  // each layer lands this far above the one before
constexpr float kKnifeReadyAfter = 0.8f;
constexpr Vec2 kKnifeHandEnd{149.5f, 240};  // the cream bowl's opening
constexpr float kKnifeHandTravel = 0.6f;
// the next pan
constexpr Vec2 kPanHandBelowHint{0, -20};
constexpr float kPanHandAfter = 1, kPanHandTravel = 0.6f;

// ---- the knife
constexpr int kKnifeCarried = 15;
constexpr Vec2 kTipFromFinger{90, -50};
constexpr Rect kCreamBowlOpening{116.5f, 217.5f, 50, 80};
// At 2 a move from an opacity of 0, the 125th rub reaches 250, which is above 249, and finishLayer
// takes over. Stopping there keeps the uint8_t sum from wrapping past 255.
constexpr uint8_t kCreamPerRub = 2;
constexpr uint8_t kCreamAlmostCovered = 249;
constexpr Vec2 kKnifePutDownAt{55.5f, 282};
constexpr int kSparkleOnLayerZ = 11;
constexpr float kDecorationAfter = 1.5f;
constexpr float kWiggle = 0.2f;
constexpr Vec2 kWiggleStep{20, -10};

}  // namespace

// flipNext splits the touches: while a pan is due on the plate, the knife cannot be taken. After
// the third layer flipNext is true but panIndex is 4, so the first branch is skipped; finishLayer
// has left the shelf knife at 255 and the held one clean, so nothing is picked up before the next
// scene.
void CakeMake2::pickUpForLayers() {
    if (flipNext && panIndex <= kPanCount) {
        Sprite* front = panFront(panIndex);
        if (patterns::hits(front, touchPoint)) {
            pickUp(kPanOntoPlate);
            returnPoint = front->getPosition();
            ovenHint->setVisible(true);
        }
        return;
    }
    // The visibility test matters when a creamed knife has been put down: the shelf knife is
    // hidden then, but its opacity is still 254.
    if (patterns::hits(shelfKnife, touchPoint) && patterns::markedByOpacity(shelfKnife, kKnifeTakeable) && shelfKnife->isVisible()) {
        pickUp(kKnife);
        heldKnife->setPosition(touchPoint);
        heldKnife->setLocalZOrder(kKnifeCarried);
        heldKnife->setVisible(true);
        shelfKnife->setVisible(false);
        return;
    }
    // The knife was put down with cream on it: take it up again.
    if (patterns::hits(heldKnife, touchPoint) && patterns::markedByTag(heldKnife, kKnifeLoaded)) {
        dragged = kKnife;
        heldKnife->setPosition(touchPoint);
        heldKnife->setLocalZOrder(kKnifeCarried);
        playEffect(kTapSound);
        wiggleHandOnLayer();
    }
}

void CakeMake2::movePanOntoPlate() {
    Sprite* back = panBack(panIndex);
    Sprite* front = panFront(panIndex);
    if (!back || !front) return;
    DragHome::follow({front, back}, touchPoint);
    if (!DragHome::boxesMeet(front, ovenHint)) return;

    ovenHint->setVisible(false);
    DragHome::follow({front, back}, ovenHint->getPosition());
    back->setLocalZOrder(panIndex);
    front->setLocalZOrder(panIndex + 1);
    // The pan turns for 0.2 s, rests upside down for 0.3 s, turns back in 0.2 s and leaves in the
    // last 0.2 s. Meanwhile the cake is gone from it by 0.4 s, and the layer lands on the plate
    // between 0.5 s and 0.8 s.
    for (Sprite* part : {front, back})
        part->runAction(seq(rotateBy(kPanTurns, kPanTurn), delay(kPanUpsideDown), rotateTo(kPanRights, 0), moveTo(kPanLeaves, kEmptyPanAt)));
    panCakes[panIndex - 1]->runAction(seq(delay(kCakeLeavesAfter), moveBy(kCakeLeaves, kCakeLeavesBy), hide()));
    cakeLayer(panIndex)->runAction(seq(delay(kLayerLandsAfter), show(), moveTo(kLayerLands, {kPlateX, nextLayerY})));
    flipNext = false;
    // The layer has just landed at 0.8 s (0.5 + 0.3), so the knife cannot be taken for a layer
    // that is still moving.
    shelfKnife->runAction(seq(delay(kKnifeReadyAfter), opacityNow(kKnifeTakeable)));
    handDragAfter(kKnifeReadyAfter, {.from = shelfKnife->getPosition(), .to = kKnifeHandEnd, .travel = kKnifeHandTravel});
    dragged = kNothing;
}

void CakeMake2::moveKnife() {
    heldKnife->setPosition(touchPoint);
    knifeTip->setPosition(touchPoint + kTipFromFinger);
    const bool loaded = patterns::markedByTag(heldKnife, kKnifeLoaded);

    if (!loaded && knifeTip->getBoundingBox().intersectsRect(kCreamBowlOpening)) {
        playEffect("TakeCream.mp3");
        for (Sprite* butter : bowlButter) butter->setVisible(false);
        // The tag stays loaded until finishLayer, so one dip lasts for a whole layer.
        heldKnife->setTag(kKnifeLoaded);
        heldKnife->setTexture("Butter_Knif.png");
        wiggleHandOnLayer();
    }

    // The loaded knife rubs the current layer's cream on, a little per move.
    auto rubbing = [this] {
        // Worked out afresh at each call, because finishLayer moves panIndex on and cleans the
        // knife between the first test and the second. An answer kept from before would start the
        // sound for a finished layer.
        Sprite* top = creamTop(panIndex);
        return top && patterns::markedByTag(heldKnife, kKnifeLoaded) && DragHome::boxesMeet(knifeTip, cakeLayer(panIndex)) &&
               !patterns::markedByOpacity(top, kCreamCovered);
    };
    if (rubbing()) {
        HandHint::stop(hand);
        Sprite* top = creamTop(panIndex);
        top->setOpacity(uint8_t(top->getOpacity() + kCreamPerRub));
        if (top->getOpacity() > kCreamAlmostCovered) finishLayer();
    }
    if (panIndex > kPanCount) {
        stopSpreadSound();
        return;
    }
    // An id of 0 means that no loop is playing, which keeps later moves from starting a second
    // one. The loop goes on while the held knife strays off the layer, and ends in finishLayer or
    // letGoKnife.
    if (rubbing() && spreadSoundId == 0) spreadSoundId = AudioEngine::getInstance()->playEffect("applying_mask.mp3", true);
}

void CakeMake2::finishLayer() {
    Sprite* layer = cakeLayer(panIndex);
    playEffect(kSparkleSound);
    creamTop(panIndex)->setOpacity(kCreamCovered);
    patterns::burstAt(this, kSparkle, layer->getPosition())->setLocalZOrder(kSparkleOnLayerZ);

    dragged = kNothing;
    heldKnife->setVisible(false);
    heldKnife->setTexture("Knif.png");
    heldKnife->setTag(kKnifeClean);
    shelfKnife->setVisible(true);
    // 255 locks the knife until movePanOntoPlate has put down the next layer.
    shelfKnife->setOpacity(kKnifeResting);

    ++panIndex;
    stopSpreadSound();
    flipNext = true;
    nextLayerY += kLayerStep;
    if (panIndex > kPanCount) scheduleOnce([this](float) { GoNext(); }, "GoNext", kDecorationAfter);
    else guideToNextPan();
}

void CakeMake2::guideToNextPan() {
    // panIndex must be 1..3 here, as panFront gives nullptr otherwise; this is why finishLayer
    // schedules GoNext instead once the index is 4.
    handDragAfter(kPanHandAfter, {.from = panFront(panIndex)->getPosition(), .to = ovenHint->getPosition() + kPanHandBelowHint,
                                  .travel = kPanHandTravel});
}

void CakeMake2::wiggleHandOnLayer() {
    // A new wiggle replaces the one before, so that it never grows.
    HandHint::stop(hand);
    Sprite* layer = cakeLayer(panIndex);
    if (!layer) return;
    hand->setPosition(layer->getPosition());
    hand->setVisible(true);
    const Vec2 w = kWiggleStep;
    // The four steps add up to zero: (-20, 10), twice (20, -10), then (-20, 10). The hand swings
    // to both sides of the layer and ends each round where it began.
    hand->runAction(forever(seq(moveBy(kWiggle, {-w.x, -w.y}), moveBy(kWiggle, w), moveBy(kWiggle, w), moveBy(kWiggle, {-w.x, -w.y}))));
}

void CakeMake2::letGoKnife() {
    dragged = kNothing;
    if (patterns::markedByTag(heldKnife, kKnifeLoaded)) {
        // Put down with its cream, to be taken up again.
        heldKnife->setPosition(kKnifePutDownAt);
    } else {
        heldKnife->setVisible(false);
        shelfKnife->setVisible(true);
    }
    ovenHint->setVisible(false);
    stopSpreadSound();
}

void CakeMake2::stopSpreadSound() {
    AudioEngine::getInstance()->stopEffect(spreadSoundId);
    spreadSoundId = 0;
}
