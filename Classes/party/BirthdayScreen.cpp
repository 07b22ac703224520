/*
 * Runs the party from the cake icon to the eaten cake, keeping its progress in opacities and tags
 * of the nodes. With CakeOpen set, buildScene puts a cake on the table; otherwise the icon leads
 * to the cake-making scene. A waiting cake lets the music box open, which marks the background,
 * and only that mark lets touches in the cake area bite. Bites are erased from a render texture
 * and counted by invisible checkpoints, until the last one clears the canvas and brings the icon
 * back. Meanwhile a timer keeps sending up balloons that a touch can pop.
 */
#include "party/BirthdayScreen.h"

#include "kit/NumberedNames.h"

#include <cstdio>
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
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "party/CakeGlobals.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

// ---- state markers
// The background's opacity once the music box has been opened: the party has started and the
// cake may be eaten.
constexpr uint8_t kPartyStarted = 254;
// The music box's opacity while a cake waits on the table: only then does the box react.
constexpr uint8_t kCakeWaiting = 254;
// The music-box zone's tag once the box has been opened, so that it opens once per visit.
constexpr int kMusicBoxOpened = 5;
// A checkpoint's tag once a bite has reached it.
constexpr int kCheckpointEaten = 1;
// A rising balloon's holder is see-through while it rises; a popped one is 1.
constexpr uint8_t kBalloonRising = 0;
// As good as invisible, like 0, but a different value, so popBalloon passes over a holder that was
// already hit.
constexpr uint8_t kBalloonPopped = 1;
// The balloon picture under its holder.
constexpr int kBalloonPictureTag = 5;

// ---- sounds and files
constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kPutSound = "Put.mp3";
constexpr const char* kSong = "HbdSong.mp3";
constexpr const char* kBiteSound = "eat1.mp3";
constexpr const char* kSparkleSound = "object_tap_sparkle.mp3";
constexpr const char* kHappySound = "happay.mp3";
constexpr const char* kPopSound = "effect_boom.mp3";
constexpr const char* kCakeGoneBurst = "Level_Blast1.plist";
constexpr const char* kHolderPicture = "brush.png";
constexpr const char* kBiteShape = "eat_shape.png";
constexpr const char* kCakeLayerPicture = "Owan_Boul_Cake_2.png";
constexpr const char* kCakeCreamPicture = "Cake_Buter_Top.png";

// ---- the baby
constexpr int kBabyDress = 5;
constexpr float kBabyScale = 0.8f;
// How long a reaction holds the idle playlist back, and how long a bite keeps the probe busy.
constexpr float kReactionTime = 1.67f;
const char* const kIdleTimer = "Idle";
const char* const kBalloonTimer = "GeneratBallon";

// ---- the garlands: stickers hang from y 30 on their rope and grow in after a delay
constexpr float kStickerRopeY = 30;
constexpr float kRope1FirstX = 40, kRope1Gap = 10, kRope1Delay = 0.2f;
constexpr float kRope2FirstX = 15, kRope2Gap = -2, kRope2Delay = 0.4f;
constexpr float kStickerGrowTime = 0.2f;
constexpr float kStickerSwing = 10, kStickerSwingTime = 0.5f;
// Heights that break the line: rope-1 stickers 2 to 4, and rope-2 stickers 1 to 7.
constexpr float kRope1RaisedY = 20;
constexpr float kRope2Heights[] = {32, 22, 20, 21, 19, 22, 22};
const Vec2 kWideRope1{55, 650}, kWideRope2{55, 587};

// ---- the static balloons: the left bunch's places, the right bunch 730 further right
constexpr int kBunchSize = BirthdayScreen::kStaticBalloons / 2;
constexpr int kBalloonColours = 7;
constexpr Vec2 kBunchPlaces[kBunchSize] = {
    {166, -57},   {146, -13.5f},   {160, 15},  {181.5f, 22.5f}, {199, 12.5f}, {217.5f, -3.5f}, {173.5f, -43},
    {191.5f, -9}, {217.5f, -42}, {216.5f, -75.5f}, {116, -48.5f}, {105.5f, -79}, {166.5f, -99},
};
constexpr float kRightBunchShift = 730;
constexpr float kLeftBunchShift = -50;
constexpr float kLastLeftBalloonRotation = -10;
constexpr float kBalloonStretch = 1.15f, kBalloonStretchTime = 1;
constexpr float kRightBalloonStretch = 1.1f, kRightBalloonStretchTime = 2;
constexpr float kBalloonSway = 5, kBalloonSwayTime = 1;

// ---- the rising balloons
constexpr float kBalloonInterval = 1.0f;
// A balloon starts each second and takes 6 s to the top, so about six are rising at once, at
// roughly 153 units a second.
constexpr float kRiseStartY = 80, kRiseEndY = 1000, kRiseTime = 6;
constexpr float kRightSideX = 790, kRightSideWidth = 110;
constexpr float kLeftSideX = 80, kLeftSideWidth = 120;
constexpr int kRisingColours = 8;
const Vec2 kBalloonUnderHolder{40, -145};
constexpr float kRisingSway = 3, kRisingSwayTime = 0.3f;
constexpr float kPopTime = 0.2f;

// ---- the cake
constexpr float kDishY = 190;
constexpr float kCakeFirstLayerY = 210, kCakeLayerStep = 40, kCakeLayerScale = 0.67f;
constexpr float kCheckpointScale = 0.5f;
constexpr float kCheckpointX = 470, kCheckpointStepX = 40, kCheckpointY = 330, kCheckpointStepY = -50;
constexpr int kCheckpointColumns = 4;
// The bite counter starts at 1 and counts each checkpoint once, so 14 distinct checkpoints
// finish the cake; a bite is taken while the counter is at most 15.
constexpr int kFirstBite = 1;
constexpr int kCakeFinishedAt = 15;
// One above the last count at which biteCake still acts, so a finished cake refuses further bites.
constexpr int kCakeGone = 16;
// Where bites are taken: the cake on its dish.
const Rect kCakeArea{415, 179.5f, 300, 220};
constexpr float kCakeGoneBurstY = 250;

// ---- the hand
constexpr float kHandBesideTarget = 50;
constexpr float kHandBelowCentre = 180;
constexpr float kIconPressOpacity = 180, kIconRecoverTime = 0.3f;
constexpr float kCakeMakingFade = 0.4f;

// The four relative turns add up to zero, so a repeated sway does not drift. With 10 degrees the
// offset runs -10, 0, 10, 0, and at 0.5 s a step one round takes 2 s.
FiniteTimeAction* swayOnce(float degrees, float seconds) {
    return seq(rotateBy(seconds, -degrees), rotateBy(seconds, degrees), rotateBy(seconds, degrees),
               rotateBy(seconds, -degrees));
}

// The fan of the left bunch, with its last balloon turned back to -10. The turn is known before
// the balloon's sway starts: a rotate-by takes its start angle when it is run, so an angle set
// afterwards would be overwritten by the first frame of the sway.
float staticBalloonRotation(int k) {
    if (k == kBunchSize - 1) return kLastLeftBalloonRotation;
    // Balloons 0 to 5 fan out from -30 to 20 in steps of 10; balloon 6 starts a second fan at -15.
    return k < 6 ? -30.0f + 10 * k : -15.0f + 10 * (k - 6);
}

// Both scales are absolute and the width stays 1, so each round ends at the picture's full size
// however often it repeats.
FiniteTimeAction* stretchOnce(float toHeight, float seconds) {
    return seq(scaleTo(seconds, {1, toHeight}), scaleTo(seconds, {1, 1}));
}


Vec2 winCentre() {
    const Size win = Stage::get().designSize();
    return {win.width / 2, win.height / 2};
}

}  // namespace

// ---- set-up

void BirthdayScreen::buildScene() {
    // The room comes first because the later steps use its nodes: the stickers hang on the ropes,
    // the hand is placed beside the cake icon, and buildCake needs the music box and its zone.
    buildRoom();
    buildStickers();
    buildStaticBalloons();

    const Vec2 iconTop = cakeIcon->getPosition();
    NodeRows::addRows(this, {
        {&BirthdayScreen::hand, {"Hand_indication.png", {iconTop.x + kHandBesideTarget, iconTop.y}, Scale::by(1), 20}},
        {&BirthdayScreen::biteProbe, {kHolderPicture, {-500, -300}, Scale::by(0.4f), 0, {.visible = false}}},
    });
    HandHint::tap(hand, hand->getPosition(), HandHint::Loop::Forever);

    // Comes after the hand exists, since buildCake moves it. Without a cake the dish, layers,
    // canvas and checkpoints are not created, so code that uses them must check first, as biteCake
    // does.
    if (CakeOpen) buildCake();

    BabyRig::hideProps(baby, {"Dress_d", "u_wear", "flower1", "flower2", "flower3", "flower4"});
    balloonTagCounter = kFirstBalloonTag;
    // The direct call sends the first balloon up without waiting for the timer. The tag counter
    // must have its start value by then.
    GeneratBallon();
    schedule([this](float) { GeneratBallon(); }, kBalloonTimer, kBalloonInterval);

    // The stickers are children of the ropes and move along, here 80 to the left (135 to 55), so
    // the ropes can be moved after the garlands are built.
    if (isIphone5) {
        rope1->setPosition(kWideRope1);
        rope2->setPosition(kWideRope2);
    }
}

void BirthdayScreen::buildRoom() {
    const Vec2 centre = winCentre();
    const float ip = float(iphonePos);
    NodeRows::addRows(this, {
        {&BirthdayScreen::background, {"Birthday_Bg.png", centre}},
        {&BirthdayScreen::rope1, {"BirthdayRope.png", {135, 650}}},
        {&BirthdayScreen::rope2, {"BirthdayRope.png", {135, 587}}},
        {&BirthdayScreen::backButton, {"Main_Level.png", {70 - ip, 700}, Scale::fit(), 10}},
        {&BirthdayScreen::wallGift2, {"BirthdayGift_2.png", {811.5f, 493.5f}, Scale::by(0.5f)}},
        {&BirthdayScreen::wallGift1, {"BirthdayGift_1.png", {811.5f, 540}, Scale::by(0.5f)}},
    });
    musicBox = mHelper::createAnimation("Music_Box.json", "Music_Box.atlas", 1);
    musicBox->setPosition(689.5f, 450);
    addChild(musicBox);
    musicBox->addAnimation(0, "Idle", true);
    NodeRows::addRows(this, {{&BirthdayScreen::chairBack, {"BirthdayChair_Back.png", centre + Vec2(-22, -40)}}});
    // Called between the chair back and the table, so that the baby is added in front of the one
    // and behind the other.
    buildBaby();
    // The last two rows are touch zones: pictures used just for their boxes. A tap test ignores
    // visibility, so they take taps while hidden. Tag 0 on the music-box zone means not yet
    // opened.
    NodeRows::addRows(this, {
        {&BirthdayScreen::table, {"BirthdayTable.png", {centre.x - 10, 20}, Scale::by(1)}},
        {&BirthdayScreen::floorGift2, {"BirthdayGift_2.png", {764.5f, 226}, Scale::by(1)}},
        {&BirthdayScreen::floorGift1, {"BirthdayGift_1.png", {690.5f, 159}, Scale::by(1)}},
        {&BirthdayScreen::duck, {"BirthdayDuck.png", {169, 190}, Scale::by(1)}},
        {&BirthdayScreen::capPicture, {"BgCap.png", {55.5f, 460}, Scale::by(1)}},
        {&BirthdayScreen::cakeIcon, {"BgCake.png", {168, 460}, Scale::by(1)}},
        {&BirthdayScreen::musicBoxZone, {"BirthdayGift_1.png", {683.5f, 515}, Scale::by(0.8f), 0, {.visible = false, .tag = 0}}},
        {&BirthdayScreen::faceZone, {"BirthdayGift_2.png", {502.5f, 505.5f}, Scale::by(1.1f), 0, {.visible = false}}},
    });
    // The duck and the two wall pictures stand on their bottom edge.
    for (Sprite* standing : {duck, capPicture, cakeIcon}) standing->setAnchorPoint({0.5f, 0});
}

void BirthdayScreen::buildBaby() {
    baby = BabyStage::place(this, {.position = {500, 90},
                                   .scale = kBabyScale,
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, false),
                                   .props = BabyStage::Props::only({"Back_w", "Back_w2", "Bed", "Full_tub", "Tub_up",
                                                                    "up_w", "up_w2", "W", "1_1", "2", "Blue",
                                                                    "Bubble_Hand_thumb", "Toy_Thumb_handle", "Eating",
                                                                    "Pillow"}),
                                   .logAnimations = false});
    Idle();
}

void BirthdayScreen::buildStickers() {
    // What differs between the two ropes, so that one loop can build both. The stickers pointer
    // leads into a member array, which must have room for count entries.
    struct Garland {
        Sprite* rope;
        const char* format;
        Sprite** stickers;
        int count;
        float firstX, gap, delay;
    };
    const Garland garlands[] = {
        {rope1, "birthdayStiker%d.png", rope1Stickers.data(), kRope1Stickers, kRope1FirstX, kRope1Gap, kRope1Delay},
        {rope2, "birthday2Stiker%d.png", rope2Stickers.data(), kRope2Stickers, kRope2FirstX, kRope2Gap, kRope2Delay},
    };
    for (const Garland& g : garlands) {
        float x = g.firstX;
        for (int i = 0; i < g.count; ++i) {
            Sprite* sticker = Sprite::create(numbered(g.format, i + 1));
            sticker->setPosition(x, kStickerRopeY);
            // Anchored at the top edge and starting with no height, a sticker unrolls downwards
            // from the rope. The width is 1 from the start, so the scale to 1 changes the height
            // alone.
            sticker->setAnchorPoint({0.5f, 1});
            sticker->setScale(1, 0);
            g.rope->addChild(sticker);
            sticker->runAction(seq(delay(g.delay), ease(EaseCurve::BackOut, scaleTo(kStickerGrowTime, 1))));
            sticker->runAction(forever(swayOnce(kStickerSwing, kStickerSwingTime)));
            g.stickers[i] = sticker;
            // Spacing follows the picture widths: on rope 1 a first sticker 60 wide would put the
            // second at 40 + 60 + 10 = 110. Rope 2 has a gap of -2, which draws its stickers
            // slightly closer than their widths.
            x += sticker->getContentSize().width + g.gap;
        }
    }
    for (int i : {1, 2, 3}) rope1Stickers[i]->setPositionY(kRope1RaisedY);
    for (int i = 0; i < 7; ++i) rope2Stickers[i]->setPositionY(kRope2Heights[i]);
}

void BirthdayScreen::buildStaticBalloons() {
    for (int k = 0; k < kStaticBalloons; ++k) {
        // The seven pictures are used in turn: k = 6 takes picture 7 and k = 7 starts again at 1.
        Sprite* balloon = Sprite::create(numbered("BirthdayBallon%d.png", k % kBalloonColours + 1));
        balloon->setAnchorPoint({0.5f, 0.1f});
        balloon->setRotation(staticBalloonRotation(k));
        addChild(balloon);
        balloon->runAction(forever(stretchOnce(kBalloonStretch, kBalloonStretchTime)));
        balloon->runAction(forever(swayOnce(kBalloonSway, kBalloonSwayTime)));
        staticBalloons[k] = balloon;
    }
    for (int k = 0; k < kBunchSize; ++k) staticBalloons[k]->setPosition(kBunchPlaces[k]);
    for (int k = 0; k < kBunchSize; ++k) {
        Sprite* left = staticBalloons[k];
        Sprite* right = staticBalloons[k + kBunchSize];
        right->setPosition(kBunchPlaces[k] + Vec2(kRightBunchShift, 0));
        right->setRotation(left->getRotation());
        // The right bunch is placed from the table, not from the shifted left one, so the bunches
        // end up 780 apart: the first balloon of each stands at 116 and 896.
        left->setPositionX(kBunchPlaces[k].x + kLeftBunchShift);
        right->runAction(forever(stretchOnce(kRightBalloonStretch, kRightBalloonStretchTime)));
        right->runAction(forever(swayOnce(kBalloonSway, kBalloonSwayTime)));
    }
}

void BirthdayScreen::buildCake() {
    const Vec2 centre = winCentre();
    const Vec2 musicBoxSpot = musicBoxZone->getPosition();
    // With a cake on the table the next step is the music box, so the hand moves there from the
    // cake icon, which is hidden.
    hand->setPosition(musicBoxSpot.x + kHandBesideTarget, musicBoxSpot.y);
    cakeIcon->setVisible(false);
    // To the eye 254 looks like full opacity; the exact value is the mark that openMusicBox tests.
    musicBox->setOpacity(kCakeWaiting);

    NodeRows::addRows(this, {{&BirthdayScreen::dish, {"Butter_Dish.png", {centre.x, kDishY}}}});
    // The layers stand at y 210, 250 and 290, the last one on top. The cream is a child placed in
    // the layer's own unscaled size, so it shrinks with the layer.
    for (int j = 0; j < 3; ++j) {
        Sprite* layer = NodeRows::addSprite(this, {kCakeLayerPicture, {centre.x, kCakeFirstLayerY + kCakeLayerStep * j},
                                                   Scale::by(kCakeLayerScale)});
        const Size size = layer->getContentSize();
        NodeRows::addSprite(layer, {kCakeCreamPicture, {size.width / 2, size.height / 2}, Scale::by(1)});
        cakeLayers[j] = layer;
    }
    Sprite* top = cakeLayers[2];
    const Size size = top->getContentSize();
    // The toppings are children of the top layer, so they are drawn onto the canvas with it. The
    // name strings live only until this statement ends, so the c_str pointers are valid just for
    // the call.
    NodeRows::addDecorations(top, {
        {numbered("CakeDec3Item%d.png", ToppingNo3).c_str(), {size.width / 2, size.height / 2 + 50}, Scale::by(1)},
        {numbered("CakeDec1Item%d.png", ToppingNo1).c_str(), {size.width / 2 + 40, size.height / 2 + 120}, Scale::by(1)},
        {numbered("CakeDec2Item%d.png", ToppingNo2).c_str(), {size.width / 2, size.height / 2 - 80}, Scale::by(1)},
    });

    const Size win = Stage::get().designSize();
    // The canvas has the design size and is centred, so a point on it has the same coordinates as
    // in the scene. That is why a bite can be drawn at touchPoint directly.
    cakeCanvas = RenderTexture::create(int(win.width), int(win.height));
    cakeCanvas->setPosition(centre);
    addChild(cakeCanvas);
    drawCakeOntoCanvas();

    for (int n = 0; n < kCheckpoints; ++n) {
        // Fills rows of four from the top left: n = 5 is column 1 of row 1, at (510, 280).
        const Vec2 at{kCheckpointX + kCheckpointStepX * float(n % kCheckpointColumns),
                      kCheckpointY + kCheckpointStepY * float(n / kCheckpointColumns)};
        checkpoints[n] = NodeRows::addSprite(this, {kHolderPicture, at, Scale::by(kCheckpointScale), 0,
                                                    {.visible = false, .tag = 0}});
    }
    biteCounter = kFirstBite;
}

// The cake is drawn once, layer by layer with its cream and toppings; from then on only the
// canvas shows it, so that bites can be erased out of it.
void BirthdayScreen::drawCakeOntoCanvas() {
    Renderer& renderer = Stage::get().renderer();
    cakeCanvas->begin();
    for (Sprite* layer : cakeLayers) {
        // The layer must still be visible when it is visited, so hiding it comes after. The
        // identity transform keeps it at its scene position.
        layer->visit(renderer, AffineTransform::identity());
        layer->setVisible(false);
    }
    cakeCanvas->end();
}

// ---- the baby and the balloons

void BirthdayScreen::Idle() { BabyRig::queueIdlePlaylist(baby); }

// Dropping the pending idle timer first lets a new reaction restart the wait. With reactions at 0
// and 1 s the playlist returns at about 2.67 s; a leftover timer would cut the second one off at
// 1.67 s.
void BirthdayScreen::react(const char* animation) {
    unschedule(kIdleTimer);
    BabyRig::play(baby, {animation});
    scheduleOnce([this](float) { Idle(); }, kIdleTimer, kReactionTime);
}

void BirthdayScreen::GeneratBallon() {
    Sprite* holder = Sprite::create(kHolderPicture);
    // The tag is also the key in risingBalloons. The end-of-rise callback captures it by value, so
    // it erases its own balloon's entry whatever the counter has reached by then.
    const int tag = balloonTagCounter++;
    holder->setTag(tag);
    const bool rightSide = Random::system32() & 1u;
    // Scales a 32-bit random number to the range 0 to 1. With u = 0.5 the balloon rises at x 845
    // on the right or 140 on the left.
    const float u = float(double(Random::system32()) / 4294967296.0);
    const float x = rightSide ? kRightSideX + u * kRightSideWidth : kLeftSideX + u * kLeftSideWidth;
    holder->setPosition(x, kRiseStartY);
    holder->setOpacity(kBalloonRising);  // unseen, but its box still takes taps
    addChild(holder);

    Sprite* balloon = Sprite::create(numbered("BirthdayBallon%d.png", int(Random::system32() % kRisingColours) + 1));
    balloon->setPosition(kBalloonUnderHolder);
    balloon->setAnchorPoint({0.5f, 0});
    balloon->setTag(kBalloonPictureTag);
    holder->addChild(balloon);
    balloon->runAction(forever(swayOnce(kRisingSway, kRisingSwayTime)));

    risingBalloons[tag] = holder;
    // The entry is erased before the holder removes itself, so the map does not keep a pointer to
    // a removed node.
    holder->runAction(seq(moveTo(kRiseTime, {x, kRiseEndY}), call([this, tag] { risingBalloons.erase(tag); }),
                          removeSelf()));
}

// ---- touches

bool BirthdayScreen::onTouchBegan(Touch*, Event*) {
    // The cake goes before the balloons: once the party has started, a touch in this area pops
    // nothing, even when biteCake refuses it.
    if (kCakeArea.containsPoint(touchPoint) && patterns::markedByOpacity(background, kPartyStarted)) {
        biteCake();
        return true;
    }
    if (popBalloon()) return false;  // a pop leaves the touch unclaimed
    return true;
}

void BirthdayScreen::biteCake() {
    // Refuses a bite when the cake is finished, when there is no cake or canvas, or while the
    // probe is still cooling down from the last bite.
    if (biteCounter > kCakeFinishedAt || !CakeOpen || !cakeCanvas || !patterns::isIdle(biteProbe)) return;
    HandHint::stop(hand);

    Sprite* bite = Sprite::create(kBiteShape);
    bite->setPosition(touchPoint);
    // With this blend the shape takes picture out of the canvas instead of adding to it. The
    // sprite is drawn once and never joins the scene; the hole remains because the canvas is not
    // cleared between bites.
    bite->setBlendFunc(BlendFunc::ERASE);
    cakeCanvas->begin();
    bite->visit(Stage::get().renderer(), AffineTransform::identity());
    cakeCanvas->end();

    biteProbe->setPosition(touchPoint);
    // One bite can reach several checkpoints, so the counter may jump past the limit, say from 13
    // to 16. The test below therefore uses at least, not equal.
    for (Sprite* checkpoint : checkpoints) {
        if (patterns::markedByTag(checkpoint, kCheckpointEaten) || !DragHome::boxesMeet(checkpoint, biteProbe)) continue;
        checkpoint->setTag(kCheckpointEaten);
        ++biteCounter;
    }

    if (biteCounter >= kCakeFinishedAt) {
        finishCake();
        return;
    }
    react("Eat");
    patterns::startCooldown(biteProbe, kReactionTime);  // no bite and no face tap meanwhile
    playEffect(kBiteSound);
}

void BirthdayScreen::finishCake() {
    biteCounter = kCakeGone;
    // Reaching the checkpoints does not mean that all of the picture was erased, so the rest is
    // wiped here.
    cakeCanvas->clear(0, 0, 0, 0);
    // The next visit then builds no cake, and further bites are refused in this one. Showing the
    // icon again below is what lets the player make another, as openCakeMaking ignores a hidden
    // icon.
    CakeOpen = false;
    patterns::burstAt(this, kCakeGoneBurst, {winCentre().x, kCakeGoneBurstY});
    playEffect(kSparkleSound);
    react("Happy");
    cakeIcon->setVisible(true);
    playEffect(kHappySound);
}

bool BirthdayScreen::popBalloon() {
    for (auto it = risingBalloons.begin(); it != risingBalloons.end(); ++it) {
        Sprite* holder = it->second;
        if (!patterns::hits(holder, touchPoint) || !patterns::markedByOpacity(holder, kBalloonRising)) continue;
        holder->setOpacity(kBalloonPopped);
        holder->stopAllActions();  // it stops where it was hit and stays there
        // Stopping the actions also dropped the callback that would have erased this entry, so it
        // is erased here. The holder was copied out beforehand, and the return comes before the
        // invalid iterator could be used again.
        risingBalloons.erase(it);
        if (Node* balloon = holder->getChildByTag(kBalloonPictureTag)) balloon->runAction(scaleTo(kPopTime, 0));
        playEffect(kPopSound);
        return true;
    }
    return false;
}

void BirthdayScreen::onTouchEnded(Touch*, Event*) {
    log("BgBallon[%d]->setPosition(Vec2(%0.2f,%0.2f));", logIndex, touchPoint.x, touchPoint.y);
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Main_Level, SceneExit::kHomeAtOnce);
    // At most one of the three acts: the face is tried only when neither the cake icon nor the
    // music box took the tap.
    if (!openCakeMaking() && !openMusicBox()) touchFace();
    log("CntNo %d", logIndex);
}

bool BirthdayScreen::openCakeMaking() {
    // The visibility test is needed because the icon keeps its box while a cake hides it.
    if (!patterns::hits(cakeIcon, touchPoint) || !cakeIcon->isVisible()) return false;
    // The song runs as a looping effect, not as background music, so it has to be stopped by its
    // own id.
    AudioEngine::getInstance()->stopEffect(songEffectId);
    playEffect(kTapSound);
    // The first fade takes no time, so the icon dims at once and then recovers over 0.3 s, within
    // the 0.4 s given to the scene change.
    cakeIcon->runAction(seq(fadeTo(0, kIconPressOpacity), fadeTo(kIconRecoverTime, 255)));
    changeScene(scenes::CakeMake, kCakeMakingFade);
    return true;
}

bool BirthdayScreen::openMusicBox() {
    if (!patterns::hits(musicBoxZone, touchPoint) || patterns::markedByTag(musicBoxZone, kMusicBoxOpened) ||
        !patterns::markedByOpacity(musicBox, kCakeWaiting))
        return false;
    playEffect(kPutSound);
    // From here on onTouchBegan lets touches bite the cake.
    background->setOpacity(kPartyStarted);
    hand->setVisible(false);
    musicBoxZone->setTag(kMusicBoxOpened);
    songEffectId = AudioEngine::getInstance()->playEffect(kSong, true, 1.0f, 0.0f, 1.0f);
    // Idle loops on this track, so it is cleared to let the opening start now. The lid opens once,
    // then the music clip loops.
    musicBox->clearTracks();
    musicBox->addAnimation(0, "Open", false);
    musicBox->addAnimation(0, "Music_on", true);
    const Vec2 centre = winCentre();
    // The hand was hidden for the move and reappears below the centre, at the cake, as the hint
    // for the next step. The first accepted bite stops it.
    hand->setPosition(centre.x, centre.y - kHandBelowCentre);
    hand->setVisible(true);
    return true;
}

void BirthdayScreen::touchFace() {
    // Waits for both cooldowns: the probe's, so that a tap does not interrupt chewing, and the
    // zone's own. A bite does not check the face zone, so it can cut a face reaction short.
    if (!patterns::isIdle(biteProbe) || !patterns::hits(faceZone, touchPoint) || !patterns::isIdle(faceZone)) return;
    patterns::startCooldown(faceZone, kReactionTime);
    playEffect(kTapSound);
    react("Face_Touch");
}

bool BirthdayScreen::logsTouchEnd() const { return false; }
