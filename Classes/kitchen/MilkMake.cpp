// The milk bottle: its nodes, the flavour choice, the guide and the leaving controls. The
// pouring, the shaking and the feeding are in MilkMake_activity.cpp.
#include "kitchen/MilkMake.h"

#include "action/Builders.h"
#include "kit/BabyRig.h"
#include "kit/BabyStage.h"
#include "kit/HandHint.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kitchen/KitchenCritters.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kPacketSound = "PackOpen.mp3";

// ---- the baby
constexpr Vec2 kBabyPosition{500, 90};
constexpr float kBabyScale = 0.8f;
constexpr int kBabyDress = 5;

// ---- the flavour thumbnails: a row laid out by their own widths, waiting above the screen
constexpr float kFirstThumbX = 185;
constexpr float kThumbGap = 2;
// pourWater brings the row down from here to 700 once the water is in the bottle.
constexpr float kThumbsWaitY = 980;
constexpr int kThumbZ = 4;
constexpr float kThumbPress = 0.2f;
constexpr float kThumbPressDepth = 0.8f;

// ---- the bottle
constexpr float kPowderStreamRise = 30;  // above the bottle, where the powder falls from
constexpr Vec2 kWaterStreamAt{55, 200};  // on the bottle front, just above its mouth
constexpr float kPowderInBottleDrop = 30;
constexpr float kPowderInBottleScale = 0.8f;
constexpr float kFittedTopY = 97;
constexpr Vec2 kBarMidpoint{0, 0};  // the level bars fill upwards
constexpr const char* kFirstMilk = "Milk_Bottle_Flavour3.png";

// ---- the packet and its box
constexpr int kPacketZ = 5;
constexpr int kLidFlippingZ = 5;
constexpr float kLidFlip = 0.3f;
constexpr float kLidTurn = 180;
constexpr Vec2 kLidThrow{70, -30};

// ---- the guide
constexpr Vec2 kDropHintStart{262, 314};  // the bottle's mouth
constexpr int kDropHintZ = 30;
constexpr int kHandZ = 31;
constexpr Vec2 kThumbsHint{455, 650};
constexpr Vec2 kPacketHintShift{30, 0};
constexpr Vec2 kTopHintShift{30, 10};
constexpr Vec2 kBottleHintShift{20, -30};
constexpr float kGlassHintTravel = 0.83f;
constexpr float kBoxHintTravel = 0.7f;
constexpr float kTopHintTravel = 0.4f;
constexpr float kBottleHintTravel = 0.8f;

// ---- leaving
constexpr float kNextButtonX = 968;
constexpr float kNextButtonFade = 0.4f;

// Powder tint of flavour n, at index n - 1.
constexpr Color3B kFlavourColours[MilkMake::kFlavourCount] = {
    {205, 115, 62}, {254, 180, 109}, {119, 52, 23}, {178, 101, 65},
    {255, 151, 2},  {229, 228, 229}, {254, 122, 214}, {254, 71, 156},
};

// A drag hint of this scene: the hand appears after its first rest at the start.
}  // namespace

// ---------------------------------------------------------------------------------- set-up

void MilkMake::buildScene() {
    // The order of the steps matters: buildGlassAndPacket reads the position of the milk bar that
    // buildBottle creates, and SetHand points at nodes of both, so it comes last.
    buildRoom();
    baby = BabyStage::place(this, {.position = kBabyPosition,
                                   .scale = kBabyScale,
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, false),
                                   .props = BabyStage::Props::allExcept({"u_wear"}),
                                   .logAnimations = false});
    Idle();
    buildTableAndFlavours();
    buildBottle();
    buildGlassAndPacket();
    // Flavours count from 1 and the array from 0: flavour 3 has its tint at index 2.
    for (int n = 1; n <= kFlavourCount; ++n) flavourColours[n - 1] = kFlavourColours[n - 1];
    SetHand();
}

void MilkMake::buildRoom() {
    const Size win = Stage::get().designSize();
    // Shifts the back button to the left here; buildGlassAndPacket shifts the next button to the
    // right by the same amount.
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&MilkMake::background, {"Birthday_Bg.png", {win.width / 2, win.height / 2}}},
        {&MilkMake::lion, {"Lion_3_1.png", {1010, 680}, Scale::by(1)}},
    });
    // The face and the eyes are children of the lion, placed in its own coordinates from its lower
    // left corner, so half its size is its middle.
    const Size lionSize = lion->getContentSize();
    const Vec2 lionMiddle{lionSize.width / 2, lionSize.height / 2};
    NodeRows::addRows(this, lion, {
        {&MilkMake::lionFace, {"Lion_face_3_2.png", lionMiddle, Scale::by(1)}},
        {&MilkMake::lionEyesClosed, {"Lion_eye_off_3_3.png", lionMiddle, Scale::by(1), 0, {.visible = false}}},
    });
    KitchenCritters::blink(lionEyesClosed);
    NodeRows::addRows(this, {
        {&MilkMake::backButton, {"Main_Level.png", {65 - ip, 700}, Scale::fit(), 2}},
    });
    NodeRows::addDecorations(this, {
        {"Main_Owen.png", {280, 530}, Scale::by(0.35f)},
        {"Main_Owen_Door.png", {250, 530}, Scale::by(0.35f)},
        {"BakingSoda_Open.png", {850, 520}, Scale::by(0.45f)},
        {"Flour.png", {760, 520}, Scale::by(0.65f)},
        {"Sugar.png", {670, 520}, Scale::by(0.45f)},
    });

    fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(80, 460);
    addChild(fishTank);
    KitchenCritters::startFishTankShow(fishTank);

    NodeRows::addRows(this, {
        {&MilkMake::chairBack, {"BirthdayChair_Back.png", {win.width / 2 - 15, win.height / 2 - 40}}},
    });
}

void MilkMake::buildTableAndFlavours() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&MilkMake::table, {"BirthdayTable.png", {win.width / 2 - 10, 20}, Scale::by(1)}},
    });
    // Each thumbnail moves x on by its own width plus the gap. With pictures 80 wide, the first
    // three would stand at 185, 267 and 349.
    float x = kFirstThumbX;
    for (int i = 1; i <= kFlavourCount; ++i) {
        Sprite* thumb = NodeRows::addSprite(
            this, {numbered("Milk_Bottle_FlavourThumb%d.png", i).c_str(), {x, kThumbsWaitY}, Scale::by(1), kThumbZ});
        x += thumb->getContentSize().width + kThumbGap;
        thumbnails[i - 1] = thumb;
    }
}

// The bottle is a stack: the back, the falling powder at z 1 and the front at z 3. The water, the
// powder inside and the milk are children of the front at z -1, so they draw behind it and travel
// with it. Back and front are separate nodes of the scene, so whatever moves or rocks one has to
// do the same to the other.
void MilkMake::buildBottle() {
    NodeRows::addRows(this, {
        {&MilkMake::bottleBack, {"Milk_Bottle_Back.png", kBottleHome, Scale::by(1)}},
        {&MilkMake::powderStream, {"Sugar_Anim_1.png", kBottleHome + Vec2(0, kPowderStreamRise), Scale::fit(), 1}},
        {&MilkMake::bottleFront, {"Milk_Bottle_Front.png", kBottleHome, Scale::by(1), 3}},
    });
    // No width means no visible stream; pourPowder sets the scale to 1 when the box tips.
    powderStream->setScaleX(0);

    NodeRows::addRows(this, bottleFront, {
        {&MilkMake::waterStream, {"Water_Flow_1.png", kWaterStreamAt, Scale::by(1), -1}},
    });
    // Anchored at its top right corner, so that growing in y makes the stream run downwards from
    // its mouth. At scale 0 it is invisible until pourWater opens it.
    waterStream->setAnchorPoint({1, 1});
    waterStream->setScaleY(0);
    // Empty at first; pourWater raises it to 100.
    waterLevel = KitchenKit::addRisingBar(bottleFront, "Milk_Bottle_Water.png", -1, kBarMidpoint, 0);

    const Size back = bottleBack->getContentSize();
    NodeRows::addRows(this, bottleFront, {
        {&MilkMake::powderInBottle,
         {"Sugar_Anim_1.png", {back.width / 2, back.height / 2 - kPowderInBottleDrop}, Scale::by(kPowderInBottleScale),
          -1, {.opacity = 0}}},
    });
    // Full from the start but transparent: shakeBottle fades it in over the water, and feedBaby
    // then drains it from 100 to 0. It is added after the water and the powder, so at the same z
    // it draws over them.
    milkLevel = KitchenKit::addRisingBar(bottleFront, kFirstMilk, -1, kBarMidpoint, 100);
    milkLevel->setOpacity(0);
    // A second picture of the top, fixed to the bottle front. closeBottle shows it and hides the
    // loose one, so the top moves with the bottle from then on.
    NodeRows::addRows(this, bottleFront, {
        {&MilkMake::fittedTop,
         {"Milk_Bottle_Top.png", {bottleFront->getContentSize().width / 2, kFittedTopY}, Scale::by(1), 0,
          {.visible = false}}},
    });
    NodeRows::addRows(this, {
        {&MilkMake::bottleTop, {"Milk_Bottle_Top.png", kTopHome, Scale::by(1)}},
    });
}

void MilkMake::buildGlassAndPacket() {
    const Size win = Stage::get().designSize();
    // Lid, box and packet share this spot and start hidden; chooseFlavour and openPacket decide
    // which of them shows.
    const Vec2 packetAt{win.width / 2, kPacketY};
    NodeRows::addRows(this, {
        {&MilkMake::glassBack, {"Juice_Glass_Back.png", kGlassHome}},
        {&MilkMake::glassFront, {"Juice_Glass_Front.png", kGlassHome}},
    });
    // The water is a child of the glass front, so it tilts and moves with the glass without being
    // carried itself.
    const Size glass = glassFront->getContentSize();
    NodeRows::addRows(this, glassFront, {
        {&MilkMake::waterInGlass, {"Water11.png", {glass.width / 2, glass.height / 2}, Scale::by(1), -1}},
    });
    // Grouped particles move along with their emitter, so the hint can be put on another target
    // without leaving a trail behind.
    dropHint = HandHint::addDropHint(this, kDropHintStart, kDropHintZ, ParticleSystem::PositionType::Grouped);
    NodeRows::addRows(this, {
        {&MilkMake::boxLid, {"MilkFlavourBox1_2.png", packetAt, Scale::by(1), 0, {.visible = false}}},
        {&MilkMake::flavourBox, {"MilkFlavourBox1_1.png", packetAt, Scale::by(1), 0, {.visible = false}}},
        {&MilkMake::packet, {"MilkPackate1_3.png", packetAt, Scale::by(1), kPacketZ, {.visible = false}}},
        {&MilkMake::hand, {"Hand_indication.png", milkLevel->getPosition(), Scale::by(1), kHandZ, {.visible = false}}},
        {&MilkMake::nextButton, {"Main_Next.png", {float(iphonePos) + kNextButtonX, 700}, Scale::by(0)}},
    });
}

void MilkMake::Idle() { BabyRig::queueIdlePlaylist(baby); }

// ---------------------------------------------------------------------------------- the guide

void MilkMake::SetHand() {
    using Step = HandHint::GuideStep;
    constexpr auto drag = Step::Hint::Drag, tap = Step::Hint::Tap;
    constexpr auto late = HandHint::Reveal::WaitThenShow;
    // guideStep picks the row, so the rows must stay in the order of the GuideStep enum. The
    // flavour step names no node, just a point, because it stands for the whole row of thumbnails.
    const Step guide[] = {
        {drag, {glassFront}, {dropHint}, kGlassHintTravel, late},                      // water into the bottle
        {tap, {nullptr, kThumbsHint}},                                                  // tap a flavour
        {tap, {flavourBox, kPacketHintShift}},                                          // tap the packet
        {drag, {flavourBox, kPacketHintShift}, {dropHint}, kBoxHintTravel, late},      // the box into the bottle
        {drag, {bottleTop, kTopHintShift}, {dropHint}, kTopHintTravel, late},          // the top onto the bottle
        {tap, {bottleBack, kBottleHintShift}},                                          // shake the bottle
        {drag, {bottleBack, kBottleHintShift}, {dropHint}, kBottleHintTravel, late},   // the bottle to the baby
    };
    HandHint::runGuide(hand, guide, guideStep);
}

// ---------------------------------------------------------------------------------- the flavours

void MilkMake::chooseFlavour(int i) {
    // i counts from 1, as in the picture names; the array counts from 0.
    Sprite* thumb = thumbnails[i - 1];
    playEffect(kTapSound);
    // The press takes 0.4 s. onTouchEnded asks for an idle thumbnail, so a second tap on this one
    // has no effect until it is back at full size. The same test holds off taps while the row is
    // still dropping in.
    thumb->runAction(seq(scaleTo(kThumbPress, kThumbPressDepth), scaleTo(kThumbPress, {1, 1})));
    // Changing the flavour while the packet hint is already running leaves that hint alone. After
    // the box has been opened the guide stands at kHintPowder, so a new choice takes it back to
    // the packet.
    if (guideStep != kHintPacket) {
        HandHint::stop(hand);
        guideStep = kHintPacket;
        SetHand();
    }

    const Size win = Stage::get().designSize();
    // openPacket, pourPowder and shakeBottle build their picture names or the tint index from
    // this. It is 0 until a first choice, and the packet and the box stay hidden until then, so
    // none of them runs with 0.
    chosenFlavour = i;
    packet->setTexture(numbered("MilkPackate%d_3.png", i));
    packet->setVisible(true);
    boxLid->setVisible(false);
    flavourBox->setVisible(false);
    // Undoes the flip of openPacket. Without this, a second opening would start with the lid
    // upside down and off to the side.
    boxLid->setRotation(0);
    boxLid->setPosition(win.width / 2, kPacketY);
}

void MilkMake::openPacket() {
    // The step has to be set before SetHand, which reads it.
    guideStep = kHintPowder;
    SetHand();
    playEffect(kPacketSound);
    // The box and the lid take the pictures of the chosen flavour before they become visible:
    // flavour 4 loads MilkFlavourBox4_1.png and MilkFlavourBox4_2.png.
    flavourBox->setTexture(numbered("MilkFlavourBox%d_1.png", chosenFlavour));
    boxLid->setTexture(numbered("MilkFlavourBox%d_2.png", chosenFlavour));
    packet->setVisible(false);
    boxLid->setVisible(true);
    flavourBox->setVisible(true);
    // The lid was added before the box, both at z 0, so it would flip behind the box without this.
    boxLid->setLocalZOrder(kLidFlippingZ);
    // Half a turn and a throw in the same 0.3 s: from the middle of the table at y 210 the lid
    // lands 70 to the right, at y 180.
    boxLid->runAction(spawn(rotateBy(kLidFlip, kLidTurn), moveBy(kLidFlip, kLidThrow)));
}

// ---------------------------------------------------------------------------------- touch-ended

void MilkMake::onTouchEnded(Touch*, Event*) {
    using patterns::hits;
    if (hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Food_Level, SceneExit::kBackButton);
    // An object that reached its target has already cleared draggedObject in its own method, so
    // what is still held here was let go short and glides home. carried() depends on
    // draggedObject, so the reset comes after it.
    if (draggedObject != kNothing) {
        DragHome::sendHome(background, dropHint, carried());
        draggedObject = kNothing;
    }
    for (int i = 1; i <= kFlavourCount; ++i)
        if (hits(thumbnails[i - 1], touchPoint) && patterns::isIdle(thumbnails[i - 1])) chooseFlavour(i);
    // A hidden packet keeps its place on the table, so the visibility test is what stops a tap
    // there from opening it before a choice or a second time.
    if (hits(packet, touchPoint) && packet->isVisible()) openPacket();
    // Built at scale 0; feedBaby makes it grow when the drinking is over.
    if (hits(nextButton, touchPoint))
        SceneExit::pressAndLeave(this, nextButton, scenes::MilkFlowLevel,
                                 {.cue = kTapSound, .fade = kNextButtonFade});
}
