/*
 * Shows a car ride that runs by itself and answers taps on the light switch, the horn, the baby
 * and the exit when the touch ends. The handlers are tried in turn, and each reports whether it
 * used the touch. The headlight has no flag of its own here: setHeadlight puts one of two buttons
 * at the switch and parks the other outside the screen, and whichever is hit decides the new
 * state. The ride and its tap reaction share one animation track, so they follow each other and
 * never overlap.
 */
#include "bedtime/Car_View.h"

#include "action/Builders.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kMusic = "Music.mp3";
constexpr float kMusicVolume = 0.002f;
constexpr const char* kSwitchSound = SceneExit::kTapCue;

// On wide screens the car and its headlight stand further right.
constexpr float kCarX = 512, kWideCarX = 601;
// Both wide values are 89 further right than the normal ones, which keeps the light 12 units left
// of the car's position; move the two pairs together.
constexpr float kHeadlightX = 500, kWideHeadlightX = 589;
constexpr float kHeadlightY = 140;

constexpr float kButtonX = 953.28f;
constexpr float kSwitchY = 404;
constexpr float kParkedButtonX = 1953.28f;  // outside the screen

// The clouds drift across and jump back, for ever.
constexpr Vec2 kCloudAStart{-300, 650}, kCloudAEnd{1000, 650};
constexpr float kCloudADrift = 20;
constexpr Vec2 kCloudBStart{1100, 720}, kCloudBEnd{-300, 720};
// Cloud B covers 1400 units in 30 seconds, about 47 a second, against 65 for cloud A, so the
// smaller cloud is also the slower one.
constexpr float kCloudBDrift = 30;
constexpr float kCloudBScale = 0.8f;

constexpr float kHornRest = 0.1f;
constexpr float kCheerCooldown = 2.33f;
constexpr int kRideTrack = 1;

// Leaving the dream: silence, the click and the press pulse, then the pop.
constexpr SceneExit::Steps kWakeUp{.stopEffects = true, .stopMusic = true, .cue = SceneExit::kTapCue, .pulse = true};

}  // namespace

void Car_View::buildScene() {
    changeMusic(kMusic, kMusicVolume);
    const Size win = Stage::get().designSize();
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {{&Car_View::background, {"Car_view_Bg.png", {win.width / 2, win.height / 2}}}});
    stars = ParticleSystem::create("Star_Car.plist");
    stars->setPosition(win.width / 2, 700);
    addChild(stars);
    NodeRows::addRows(this, {
        {&Car_View::cloudA, {"Cloud.png", kCloudAStart, Scale::by(1)}},
        {&Car_View::cloudB, {"Cloud.png", kCloudBStart, Scale::by(kCloudBScale)}},
    });
    cloudA->runAction(forever(seq(moveTo(kCloudADrift, kCloudAEnd), place(kCloudAStart))));
    cloudB->runAction(forever(seq(moveTo(kCloudBDrift, kCloudBEnd), place(kCloudBStart))));

    carRide = mHelper::createAnimation("Car_dream_view.json", "Car_dream_view.atlas", 1);
    carRide->setPosition(isIphone5 ? kWideCarX : kCarX, 0);
    fitToScreen(carRide);
    addChild(carRide);
    // Although queued as a loop, the start animation plays through once, because the entry queued
    // behind it on the same track takes over when the first pass ends.
    carRide->addAnimation(kRideTrack, "Road_view_start", true);
    carRide->addAnimation(kRideTrack, "Road_view", true);
    mHelper::printAllAnimation(carRide);

    const Vec2 onSwitch(ip + kButtonX, kSwitchY);
    NodeRows::addRows(this, {
        {&Car_View::hornButton, {"Horn_Btn.png", {ip + kButtonX, 304.21f}, Scale::by(1)}},
        {&Car_View::lightButtonA, {"Light_Btn.png", onSwitch, Scale::by(1), 1}},
        {&Car_View::lightButtonB, {"Light_Btn.png", onSwitch, Scale::by(1)}},
        {&Car_View::headlight,
         {"Light.png", {isIphone5 ? kWideHeadlightX : kHeadlightX, kHeadlightY}, Scale::by(1), 0, {.visible = false}}},
        {&Car_View::babyZone, {"Face_Tuch.png", {616.83f, 522.77f}}},
        {&Car_View::exitButton, {"Main_Exit.png", {ip + 950, 700}}},
    });
}

// The chain stops at the first handler that returns true, and that matters for the switch:
// switchLightOff moves button A to the touched place, so trying switchLightOn as well would turn
// the light straight back on.
void Car_View::onTouchEnded(Touch*, Event*) {
    // The first rule that applies acts; the exit button is tested whatever matched.
    switchLightOff() || switchLightOn() || honk() || cheer();
    if (patterns::hits(exitButton, touchPoint))
        SceneExit::pressAndReturn(this, exitButton, kWakeUp);
}

bool Car_View::switchLightOff() {
    if (!patterns::hits(lightButtonB, touchPoint)) return false;
    setHeadlight(false);
    return true;
}

bool Car_View::switchLightOn() {
    if (!patterns::hits(lightButtonA, touchPoint)) return false;
    setHeadlight(true);
    return true;
}

// Turning the light on puts button B at the switch and parks button A at x = 1953.28, so the next
// tap there hits B and turns it off; turning it off does the reverse.
void Car_View::setHeadlight(bool on) {
    (on ? lightButtonB : lightButtonA)->setPosition(float(iphonePos) + kButtonX, kSwitchY);
    playEffect(kSwitchSound);
    headlight->setVisible(on);
    lightButtonA->setVisible(!on);
    (on ? lightButtonA : lightButtonB)->setPosition(kParkedButtonX, kSwitchY);
}

bool Car_View::honk() {
    if (!patterns::hits(hornButton, touchPoint)) return false;
    playEffect("horn.mp3");
    hornButton->runAction(seq(delay(kHornRest), show()));
    return true;
}

// Returns false for a miss and also during the 2.33 second cooldown, so repeated taps neither
// restart the reaction nor stack the laugh.
bool Car_View::cheer() {
    if (!patterns::hits(babyZone, touchPoint) || !patterns::isIdle(babyZone)) return false;
    patterns::startCooldown(babyZone, kCheerCooldown);
    playEffect("babylaugh.mp3");
    // Without this the tap animation would wait for the current pass of the road loop; the road is
    // queued again behind it so that the ride goes on.
    carRide->clearTracks();
    carRide->addAnimation(kRideTrack, "Road_view_tap", false);
    carRide->addAnimation(kRideTrack, "Road_view", true);
    return true;
}
