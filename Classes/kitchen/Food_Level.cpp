/*
 * Builds a room of tappable things and, on each touch-ended, offers the touch point to every group
 * in turn: the baby's zones, the fish tank, the thumbnails, the back button and the toys. No group
 * stops the next one, so overlapping targets can all react. The tables at the top pair each
 * picture with its sound or scene, and the arrays filled while building keep the same order, so
 * one index serves both. The fish tank and the toys ignore taps while a cooldown runs on their own
 * nodes.
 */
#include "kitchen/Food_Level.h"

#include <vector>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/Rooms.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/ThumbnailMenu.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {


// The thumbnails pop in one after another, each with a short click, and breathe from the start.
constexpr float kFirstPopDelay = 0.1f;
const ThumbnailMenu::Thumbnail kThumbnails[Food_Level::kThumbnailCount] = {
    {"Food_Thumb_1.png", {824, 650}, {794, 640}, scenes::BabyFood},
    {"Food_Thumb_2.png", {904, 429}, {884, 419}, scenes::Fruit_miniGame},
    {"Food_Thumb_3.png", {844, 210}, {824, 200}, scenes::MilkFlowLevel},
};

// A node that reacted ignores taps for this long (a wait runs on it).
constexpr float kBusy = 2.33f;

// The toys that react, in test order, and their sounds.
struct Toy {
    // A pointer to a member of the toy set, so the table can name a toy before any sprite exists;
    // buildRoom resolves it.
    engine::Sprite* Rooms::NurseryToys::*toy;
    const char* sound;
};
const Toy kToys[Food_Level::kToyCount] = {
    {&Rooms::NurseryToys::boat, "ship.mp3"},       {&Rooms::NurseryToys::duck, "DuckieTrim.mp3"},
    {&Rooms::NurseryToys::teddyBear, "Main_ball.mp3"}, {&Rooms::NurseryToys::ball3, "Main_ball.mp3"},
    {&Rooms::NurseryToys::ball2, "Main_ball.mp3"},  {&Rooms::NurseryToys::ball1, "Main_ball.mp3"},
};
// A tapped toy shrinks a little (and stays so), then rocks +10, -10, +10, -10 degrees.
constexpr float kWobbleStep = 0.1f;
// An absolute scale, not a factor: a second tap goes to 0.9 again, not to 0.81.
constexpr float kWobbleScale = 0.9f;
constexpr float kWobbleAngle = 10;

constexpr Vec2 kFishTankPosition{200, 505};
// The zone sits 40 above the tank's own position. Taps are tested against this sprite and not the
// animation, and the burst appears at its centre.
constexpr Vec2 kFishTankZonePosition{200, 545};
constexpr float kFishTankZoneScale = 0.5f;
constexpr const char* kFishTankSounds[] = {SceneExit::kTapCue, "happay.mp3"};

constexpr float kBabyY = 10;
constexpr const char* kHappy = "Happy";

}  // namespace

void Food_Level::buildScene() {
    changeMusic(Rooms::kNurseryMusic, Rooms::kNurseryMusicVolume);
    buildRoom();
    buildThumbnails();
    zones = BabyStage::addZones(this, 0);
    fishTankZone = NodeRows::addSprite(this, {"Face_Tuch.png", kFishTankZonePosition, Scale::by(kFishTankZoneScale)});
    buildFishTank();
    buildBaby();
}

void Food_Level::buildRoom() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&Food_Level::background, {"food_BG.png", {win.width / 2, win.height / 2}}},
        {&Food_Level::backButton, {"Main_Level.png", {70 - float(iphonePos), 700}}},
    });
    Rooms::addNurseryFurniture(this, 0);
    NodeRows::addDecorations(this, {{"carpet.png", {512, 180}}});
    const Rooms::NurseryToys roomToys = Rooms::addNurseryToys(this, 0, Rooms::kTeddyOnTheFloor);
    // Reads as roomToys.*(kToys[i].toy). The set itself is local, so the pointers are copied out
    // here, in table order, for wobbleTappedToys to find the matching sound by index.
    for (int i = 0; i < kToyCount; ++i) toys[i] = roomToys.*kToys[i].toy;
}

void Food_Level::buildThumbnails() {
    // The same table and array go to openTappedThumbnail, so an entry's position in the table ties
    // the sprite to its scene.
    ThumbnailMenu::build(this, kThumbnails, thumbnails, {.firstPopDelay = kFirstPopDelay, .breatheFromTheStart = true});
}

void Food_Level::buildFishTank() { fishTank = Rooms::addFishTank(this, kFishTankPosition); }

void Food_Level::buildBaby() {
    const Size win = Stage::get().designSize();
    baby = BabyStage::place(this, {.position = {win.width / 2, kBabyY},
                                   .outfit = BabyStage::Outfit::keepingFirstDress(),
                                   .props = BabyStage::Props::allExcept({"1_1", "Toy_Thumb_handle", "u_wear", "flower1",
                                                                         "flower2", "flower3", "flower4"}),
                                   .idleLoops = 1,
                                   .logAnimations = false});
}

void Food_Level::onTouchEnded(Touch*, Event*) {
    // Runs first and needs the baby node, as do the tank and toy reactions below, so the baby has
    // to be built before touches arrive.
    BabyStage::reactToZones(zones, touchPoint, baby);
    playWithFishTank();
    openTappedThumbnail();
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::Main_Level, SceneExit::kBackButton);
    wobbleTappedToys();
}

void Food_Level::playWithFishTank() {
    if (!patterns::hits(fishTankZone, touchPoint) || !patterns::isIdle(fishTankZone)) return;
    // Started before the effects, on the same node that the test above reads; for 2.33 s further
    // taps on the tank do nothing.
    patterns::startCooldown(fishTankZone, kBusy);
    patterns::burstAt(this, SceneExit::kBurst, fishTankZone->getPosition());
    AudioEngine* audio = AudioEngine::getInstance();
    // Silencing has to come before the loop below, otherwise it would cut off the two sounds that
    // the loop starts.
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);  // for the rest of the visit
    for (const char* sound : kFishTankSounds) playEffect(sound);
    // "Run" may be looping without end, and an animation queued behind it would not get its turn.
    // Clearing the track lets "Tap" play at once, with the loop queued after it.
    fishTank->clearTracks();
    fishTank->addAnimation(0, "Tap", false);
    fishTank->addAnimation(0, "Run", true);
    BabyRig::playReaction(baby, kHappy);
}

void Food_Level::openTappedThumbnail() { ThumbnailMenu::openTapped(this, kThumbnails, thumbnails, touchPoint); }

void Food_Level::wobbleTappedToys() {
    for (int i = 0; i < kToyCount; ++i) {
        Sprite* toy = toys[i];
        // Uses `continue` and has no break after a hit, so two overlapping toys both wobble and
        // both play their sounds.
        if (!patterns::hits(toy, touchPoint) || !patterns::isIdle(toy)) continue;
        patterns::startCooldown(toy, kBusy);
        playEffect(kToys[i].sound);
        // The five steps take 0.5 s, well within the 2.33 s cooldown, so wobbles of one toy cannot
        // overlap. The turns add up to 0, which leaves the toy at its starting angle.
        toy->runAction(seq(scaleTo(kWobbleStep, kWobbleScale), rotateBy(kWobbleStep, kWobbleAngle),
                           rotateBy(kWobbleStep, -kWobbleAngle), rotateBy(kWobbleStep, kWobbleAngle),
                           rotateBy(kWobbleStep, -kWobbleAngle)));
        BabyRig::playReaction(baby, kHappy);
    }
}
