#include "menus/Main_Screen.h"

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/Rooms.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kTitleSound = "Title.mp3";
constexpr const char* kTapSound = SceneExit::kTapCue;
constexpr const char* kBurst = SceneExit::kBurst;
constexpr const char* kZone = "Face_Tuch.png";

constexpr float kSmallZoneScale = 0.5f;

// The title pops in with an overshoot, rests, and wobbles its skew for as long as it lives.
constexpr float kTitlePopTime = 0.6f;
constexpr float kTitleRestAfterPop = 1.59f;
constexpr float kWobbleStepTime = 0.3f;
constexpr float kWobbleSkew = 5;            // degrees, both axes
constexpr unsigned kWobbles = 4294967295u;  // a repeat count that never runs out in practice
// A tap on the resting title makes it hop twice on the spot and grow back from 0.6.
constexpr float kJumpTime = 0.5f;
constexpr float kJumpHeight = 30;
constexpr unsigned kJumpCount = 2;
constexpr float kRestAfterJump = 1;
constexpr float kJumpStartScale = 0.6f;
constexpr float kJumpRegrowTime = 0.5f;
// The wobble alone: the pop-in, or the jump before, has finished.
constexpr size_t kTitleRestingActions = 1;

// The play button breathes: squashed to 0.97 in height and back, a second each way.
constexpr float kBreathTime = 1;
constexpr float kBreathSquashY = 0.97f;

// The music switch: the icon of the current state stands at the switch, the other is parked far
// above the screen (parked, not just hidden, since a tap test ignores visibility).
const Vec2 kMusicSwitchSpot{135.99f, 312.35f};
const Vec2 kMusicIconParking{135.99f, 2312.35f};
// How long a toggle of the music switch, or a tap on the more button, keeps it from reacting.
constexpr float kButtonCooldown = 2.33f;

// The play button: the music stops (effects play on), the cue, and the hub behind a 0.8 s fade.
constexpr SceneExit::Steps kOpenHub{.burst = SceneExit::kBurst, .stopMusic = true, .cue = SceneExit::kTapCue,
                                    .pulse = true, .fade = 0.8f};

constexpr const char* kFishTankChain[] = {"Idle", "Tap", "Run", "Tap", "Run", "Tap", "Run"};

constexpr int kBabyDress = 7;
// The baby and its zones stand this far right of where the hub has them.
constexpr float kBabyShift = 210;

}  // namespace

// ---- set-up

void Main_Screen::buildScene() {
    changeMusic(Rooms::kNurseryMusic, Rooms::kNurseryMusicVolume);
    buildRoom();
    buildTitle();
    buildButtonsAndZones();
    buildBaby();
}

void Main_Screen::buildRoom() {
    const Size win = Stage::get().designSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {{&Main_Screen::background, {"Main_Bg1.png", centre, Scale::wideFit()}}});
    Rooms::addNurseryFurniture(this, ip);
    // The teddy bear sits beyond the right edge; it shows only on a squeezed layer.
    Rooms::addNurseryToys(this, ip, Rooms::kTeddyOnTheFloor);
    NodeRows::addRows(this, {{&Main_Screen::fishTankZone, {kZone, {200 - ip, 545}, Scale::by(kSmallZoneScale)}}});
    buildFishTank();
    nightFilter = Rooms::addNurseryNightFilter(this);
}

void Main_Screen::buildFishTank() {
    fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(200 - float(iphonePos), 505);
    fishTank->setScale(1);
    addChild(fishTank);
    // Each entry plays one cycle and hands over; the last "Run" loops for ever.
    for (const char* clip : kFishTankChain) fishTank->addAnimation(0, clip, true);
    mHelper::printAllAnimation(fishTank);
}

void Main_Screen::buildTitle() {
    const Size win = Stage::get().designSize();
    // The title grows from nothing to the scale full-screen art has.
    title = NodeRows::addSprite(this, {"Ios_Title.png", {win.width / 2 - 200, win.height / 2 + 180}, Scale::fit()});
    const XY fullSize{title->getScaleX(), title->getScaleY()};
    title->setScale(0);
    playEffect(kTitleSound);

    title->runAction(seq(delay(0), ease(EaseCurve::BackOut, scaleTo(kTitlePopTime, fullSize)), delay(kTitleRestAfterPop)));
    title->runAction(repeat(seq(delay(0), skewTo(kWobbleStepTime, kWobbleSkew, kWobbleSkew), skewTo(kWobbleStepTime, 0, 0),
                                skewTo(kWobbleStepTime, -kWobbleSkew, -kWobbleSkew), skewTo(kWobbleStepTime, 0, 0)),
                            kWobbles));
}

void Main_Screen::buildButtonsAndZones() {
    NodeRows::addRows(this, {
        {&Main_Screen::moreButton, {"More.png", {475.99f, 312.35f}}},
        {&Main_Screen::playButton, {"Play.png", {305.99f, 312.35f}}},
        {&Main_Screen::musicOffIcon, {"Main_Music_off.png", kMusicIconParking}},
        {&Main_Screen::musicOnIcon, {"Main_Music_on.png", kMusicSwitchSpot}},
    });
    zones = BabyStage::addZones(this, kBabyShift);
    musicOffIcon->setVisible(false);
    playButton->runAction(forever(seq(scaleTo(kBreathTime, {1, kBreathSquashY}), scaleTo(kBreathTime, {1, 1}))));
}

void Main_Screen::buildBaby() {
    const Size win = Stage::get().designSize();
    baby = BabyStage::place(this, {.position = {win.width / 2 + kBabyShift, -1},
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, true),
                                   .props = BabyStage::Props::allExcept({"1_1", "Toy_Thumb_handle", "u_wear"}),
                                   .idleLoops = 2});
}

// ---- touches

void Main_Screen::onTouchEnded(Touch*, Event*) {
    if (BabyStage::reactToZones(zones, touchPoint, baby)) return;
    if (switchMusicOff() || switchMusicOn() || openHub() || openMoreApps()) return;
    jumpTitle();
}

bool Main_Screen::switchMusicOff() {
    if (!patterns::hits(musicOnIcon, touchPoint) || !patterns::isIdle(musicOnIcon)) return false;
    patterns::burstAt(this, kBurst, musicOnIcon->getPosition());
    patterns::startCooldown(musicOnIcon, kButtonCooldown);
    AudioEngine::getInstance()->stopBackgroundMusic(false);
    playEffect(kTapSound);
    showMusicIcon(musicOffIcon, musicOnIcon);
    return true;
}

// Both toggles wait on the music-on icon, so each blocks the other for the cooldown.
bool Main_Screen::switchMusicOn() {
    if (!patterns::hits(musicOffIcon, touchPoint) || !patterns::isIdle(musicOnIcon)) return false;
    patterns::burstAt(this, kBurst, musicOffIcon->getPosition());
    changeMusic(Rooms::kNurseryMusic, Rooms::kNurseryMusicVolume);
    patterns::startCooldown(musicOnIcon, kButtonCooldown);
    playEffect(kTapSound);
    showMusicIcon(musicOnIcon, musicOffIcon);
    return true;
}

void Main_Screen::showMusicIcon(Sprite* shown, Sprite* parked) {
    parked->setPosition(kMusicIconParking);
    parked->setVisible(false);
    shown->setPosition(kMusicSwitchSpot);
    shown->setVisible(true);
}

// No idle test: the fade that follows takes no touches.
bool Main_Screen::openHub() {
    if (!patterns::hits(playButton, touchPoint)) return false;
    SceneExit::pressAndLeave(this, playButton, scenes::Main_Level, kOpenHub);
    return true;
}

bool Main_Screen::openMoreApps() {
    if (!patterns::hits(moreButton, touchPoint) || !patterns::isIdle(moreButton)) return false;
    patterns::startCooldown(moreButton, kButtonCooldown);
    playEffect(kTapSound);
    patterns::burstAt(this, kBurst, moreButton->getPosition());
    mHelper::MoreApps();
    return true;
}

bool Main_Screen::jumpTitle() {
    if (!patterns::hits(title, touchPoint) || title->getNumberOfRunningActions() != kTitleRestingActions) return false;
    playEffect(kTitleSound);
    title->runAction(seq(jumpBy(kJumpTime, {0, 0}, kJumpHeight, kJumpCount), delay(kRestAfterJump)));
    title->setScale(kJumpStartScale);
    title->runAction(scaleTo(kJumpRegrowTime, 1));
    return true;
}

// ---- the back key: the host's exit pop-up over a silenced screen, which stays

void Main_Screen::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back) return;
    mHelper::showExitDialog();
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);
    playEffect(kTapSound);
}
