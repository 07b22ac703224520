#include "bedtime/PlayGround.h"

#include <cstdio>
#include <string>

#include "action/Builders.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kMusic = "Music.mp3";
constexpr float kMusicVolume = 0.002f;
constexpr const char* kClick = SceneExit::kTapCue;
constexpr const char* kBurst = SceneExit::kBurst;
constexpr float kWideBackgroundScale = 1.2f;

// The thumbnails and the exit button grow in one after another, each thumbnail with a short
// click, and breathe for ever; the breathing, added last, decides their scale from the start.
constexpr float kFirstGrowDelay = 0.1f;
constexpr float kGrowStagger = 0.12f;
constexpr float kGrowTime = 0.12f;
constexpr float kClickLength = 0.24f;
constexpr float kBreathTime = 1;
constexpr float kBreathSquashY = 0.97f;
constexpr float kThumbnailsFirstX = 180;
constexpr float kThumbnailSpacing = 130;
constexpr float kTopRowY = 680;

constexpr int kPlayTrack = 0;
constexpr int kEmptyTrack = 1;
constexpr const char* kEmpty = "Without_Character";

// Leaving the dream: a burst, silence, the click and the press pulse, then the pop.
constexpr SceneExit::Steps kWakeUp{.burst = kBurst, .stopEffects = true, .stopMusic = true, .cue = kClick, .pulse = true};

// How the baby plays on each item, once chosen and when tapped there again.
struct PlayItem {
    const char* play;       // the play animation, queued `plays` times
    unsigned plays;
    bool idleLoops;         // whether the "Idle" after the play is queued looping when chosen
    Vec2 targetStart;       // where the target waits at first, off-screen
    Vec2 targetOnScreen;    // over the baby on the item
    Vec2 targetParked;      // off-screen while another item is chosen
    const char* sound;      // played when chosen, before the click
    // Tapping the baby on the item again:
    float busy;             // the target's wait, during which taps on it are ignored
    int tapTrack;
    bool tapIdleLoops;
    const char* tapSounds[2];
};
const PlayItem kItems[PlayGround::kItemCount] = {
    {"Jump", 3, false, {140, 1296}, {140, 350}, {140, 2350}, "Jump.mp3", 4.33f, 1, false, {"Jump.mp3", kClick}},
    {"Swing_tap", 3, true, {150, 1430}, {830, 430}, {830, 2430}, "babylaugh.mp3", 2.33f, 0, true, {kClick, "babylaugh.mp3"}},
    {"Tap", 6, true, {660, 1230}, {660, 230}, {660, 2230}, "babylaugh.mp3", 5.33f, 0, true, {kClick, "babylaugh.mp3"}},
    {"Play", 6, true, {293, 1241}, {293, 241}, {293, 2241}, "Tub_Play.mp3", 5.33f, 0, true, {kClick, "Tub_Play.mp3"}},
};
// While the trampoline is chosen the swing target waits above its first place.
constexpr Vec2 kSwingTargetParkedForTrampoline{150, 2430};

// Clears `skeleton` and queues on `track` the play animation `plays` times, "Idle" and
// "Cry" looping.
void queuePlay(SkeletonAnimation* skeleton, int track, const PlayItem& item, bool idleLoops) {
    skeleton->clearTracks();
    for (unsigned i = 0; i < item.plays; ++i) skeleton->addAnimation(track, item.play, false);
    skeleton->addAnimation(track, "Idle", idleLoops);
    skeleton->addAnimation(track, "Cry", true);
}

Action* breathing() {
    return forever(seq(scaleTo(kBreathTime, {1, kBreathSquashY}), scaleTo(kBreathTime, {1, 1})));
}

}  // namespace

// ---- set-up

void PlayGround::buildScene() {
    changeMusic(kMusic, kMusicVolume);
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&PlayGround::background, {"PlayGround_Bg.jpg", {win.width * 0.5f, win.height * 0.5f}}},
        {&PlayGround::exitButton, {"Main_Exit.png", {50 - float(iphonePos), kTopRowY}, Scale::by(0)}},
    });
    exitButton->setFlippedX(true);
    buildItems();
    buildThumbnails();
    for (int i = 0; i < kItemCount; ++i)
        targets[i] = NodeRows::addSprite(this, {"Baby_Dummy.png", kItems[i].targetStart, Scale::fit(), 0, {.visible = false}});
    if (isIphone5) background->setScale(kWideBackgroundScale, kWideBackgroundScale);
}

SkeletonAnimation* PlayGround::addSkeleton(const char* name, Vec2 position, int z, const char* animation) {
    const std::string file(name);
    SkeletonAnimation* skeleton = mHelper::createAnimation(file + ".json", file + ".atlas", 1);
    skeleton->setPosition(position);
    fitToScreen(skeleton);
    addChild(skeleton, z);
    skeleton->addAnimation(kEmptyTrack, animation, true);
    mHelper::printAllAnimation(skeleton);
    return skeleton;
}

void PlayGround::buildItems() {
    items[kSwing] = addSkeleton("Swing", {812, 310}, 0, kEmpty);
    items[kTub] = addSkeleton("tub", {280, 50}, 1, kEmpty);
    items[kTrampoline] = addSkeleton("Jumping", {140, 260}, 0, kEmpty);
    standingBaby = addSkeleton("Jumping", {400, 200}, 0, "Idle_Stand");
    standingBaby->addAnimation(kEmptyTrack, "Idle_Stand_Cry", true);
    items[kRockingCar] = addSkeleton("Car_swing", {650, 70}, 0, kEmpty);
}

void PlayGround::buildThumbnails() {
    float growDelay = kFirstGrowDelay;
    for (int i = 0; i < kItemCount; ++i, growDelay += kGrowStagger) {
        char file[32];
        std::snprintf(file, sizeof file, "Play_Thumb_%d.png", i + 1);
        Sprite* thumbnail = Sprite::create(file);
        thumbnail->setScale(0);
        thumbnail->runAction(seq(delay(growDelay), scaleTo(kGrowTime, 1)));
        exitButton->runAction(seq(delay(growDelay), scaleTo(kGrowTime, 1)));
        thumbnail->runAction(seq(delay(growDelay), SoundAction::create(kClick, kClickLength)));
        thumbnail->runAction(breathing());
        exitButton->runAction(breathing());
        addChild(thumbnail);
        thumbnails[i] = thumbnail;
    }
    for (int i = 0; i < kItemCount; ++i)
        thumbnails[i]->setPosition(kThumbnailsFirstX + kThumbnailSpacing * i - float(iphonePos), kTopRowY);
}

// ---- touches

void PlayGround::onTouchEnded(Touch*, Event*) { chooseTappedItem() || leave() || playAgain(); }

bool PlayGround::chooseTappedItem() {
    for (int i = 0; i < kItemCount; ++i) {
        if (!patterns::hits(thumbnails[i], touchPoint)) continue;
        patterns::burstAt(this, kBurst, thumbnails[i]->getPosition());
        choose(i);
        return true;
    }
    return false;
}

void PlayGround::choose(int chosen) {
    for (int i = 0; i < kItemCount; ++i) {
        if (i == chosen) {
            queuePlay(items[i], kPlayTrack, kItems[i], kItems[i].idleLoops);
        } else {
            items[i]->clearTracks();
            items[i]->addAnimation(kEmptyTrack, kEmpty, true);
        }
    }
    standingBaby->setVisible(false);
    for (int i = 0; i < kItemCount; ++i) {
        Vec2 at = i == chosen ? kItems[i].targetOnScreen : kItems[i].targetParked;
        if (i == kSwing && chosen == kTrampoline) at = kSwingTargetParkedForTrampoline;
        targets[i]->setPosition(at);
    }
    playEffect(kItems[chosen].sound);
    playEffect(kClick);
}

bool PlayGround::leave() {
    if (!patterns::hits(exitButton, touchPoint)) return false;
    SceneExit::pressAndReturn(this, exitButton, kWakeUp);
    return true;
}

bool PlayGround::playAgain() {
    for (int i = 0; i < kItemCount; ++i) {
        if (!patterns::hits(targets[i], touchPoint) || !patterns::isIdle(targets[i])) continue;
        const PlayItem& item = kItems[i];
        patterns::startCooldown(targets[i], item.busy);
        for (const char* sound : item.tapSounds) playEffect(sound);
        queuePlay(items[i], item.tapTrack, item, item.tapIdleLoops);
        return true;
    }
    return false;
}
