/*
 * Builds the hub from back to front and turns a finished touch into a baby reaction or a change of
 * scene. The thumbnail table drives both halves: buildThumbnails takes pictures and positions from
 * it, and openTappedThumbnail uses the same index to find the scene to open. The baby's zones are
 * asked first and the thumbnails only when no zone reacts. Both the thumbnails and the home button
 * leave through pressAndLeave, while the back key only names its target.
 */
#include "Main_Level.h"

#include "AppDelegate.h"
#include "BabyRig.h"
#include "Main_Screen.h"
#include "SoundAction.h"
#include "StandInScenes.h"
#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "core/Director.h"
#include "mHelper.h"

using namespace engine;
using namespace engine::act;
using patterns::Scale;

namespace {

constexpr const char* kMusic = "bg_dark cartoon.mp3";
constexpr float kMusicVolume = 0.02f;

constexpr float kSunTurn = 15;  // seconds per full turn
constexpr uint8_t kNightFilterOpacity = 80;
constexpr float kSmallZoneScale = 0.5f;

// The thumbnails pop in one after another, each with a short click, then breathe for ever.
constexpr float kFirstPopDelay = 0.22f;
constexpr float kPopStagger = 0.12f;
constexpr float kPopTime = 0.12f;
constexpr float kBreathTime = 1;
constexpr float kBreathSquashY = 0.97f;
// The largest 32-bit unsigned value. At two seconds per breath it lasts about 272 years.
constexpr unsigned kBreaths = 4294967295u;  // a repeat count that never runs out in practice
constexpr float kPopCueLength = 0.24f;

constexpr const char* kTapSound = "fill_color.mp3";
constexpr const char* kBurst = "Blast_Creck.plist";
constexpr float kLeaveFade = 0.8f;

constexpr const char* kBabyIdle = "Idle_EB";
constexpr int kBabyDress = 5;

// One table row. Its index is also the index of the built sprite in `thumbnails`, so the two must
// keep the same order.
struct Thumbnail {
    const char* file;
    Vec2 wideScreenPosition;  // farther out, since the layer is squeezed on wide screens
    Vec2 position;
    SceneFactory opens;
};
// The two position columns differ only in x, by 40 or 50, always outwards on wide screens.
const Thumbnail kThumbnails[Main_Level::kThumbnailCount] = {
    {"Main_Thumb_1.png", {180, 640}, {230, 640}, &Bathview::createScene},
    {"Main_Thumb_2.png", {100, 419}, {140, 419}, &DressUP::createScene},
    {"Main_Thumb_3.png", {160, 200}, {200, 200}, &Sleeping_view::createScene},
    {"Main_Thumb_4.png", {844, 640}, {794, 640}, &Food_Level::createScene},
    {"Main_Thumb_5.png", {924, 419}, {884, 419}, &BirthdayScreen::createScene},
    {"Main_Thumb_6.png", {864, 200}, {824, 200}, &DrawPage::createScene},
};
// Which thumbnail wins where boxes overlap: the left column top down, then the right column
// with the bottom one before the middle one.
constexpr int kThumbnailTestOrder[Main_Level::kThumbnailCount] = {0, 1, 2, 3, 5, 4};

}  // namespace

void Main_Level::buildScene() {
    changeMusic(kMusic, kMusicVolume);
    buildRoom();
    buildThumbnails();
    buildZones();
    buildBaby();
}

void Main_Level::buildRoom() {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    // Shifts the left-hand furniture on wide screens: with an offset of 167 the home button goes
    // from x 70 to x -97. The sky, the sun and the teddy bear do not use it.
    const float ip = float(iphonePos);

    patterns::addRows(this, {
        {&Main_Level::skyPanel, {"Rectangle_2.png", {100, win.height / 2 + 270}}},
        {&Main_Level::sun, {"sun.png", {131.04f, 731.94f}}},
        {&Main_Level::room, {"Level_Main_bg.png", centre, Scale::wideFit()}},
        {&Main_Level::wallFrame, {"Frem.png", {330 - ip, 680}}},
        {&Main_Level::table, {"Table.png", {140 - ip, 390}}},
        {&Main_Level::toyBoat, {"Toy_7.png", {220 - ip, 320}}},
        {&Main_Level::toyDuck, {"Toy_8.png", {280 - ip, 440}}},
        {&Main_Level::train, {"Main_Train.png", {140 - ip, 430}}},
        {&Main_Level::teddyBear, {"Main_Teddy_bear.png", {1094.37f, 300}}},
        {&Main_Level::ball3, {"Toy_3_3.png", {250 - ip, 170}}},
        {&Main_Level::ball2, {"Toy_3_2.png", {165 - ip, 190}}},
        {&Main_Level::ball1, {"Toy_3_1.png", {120 - ip, 175}}},
    });
    sun->runAction(forever(rotateBy(kSunTurn, 360)));

    fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(200 - ip, 505);
    addChild(fishTank);
    // One cycle of each, then "Run" for ever.
    fishTank->addAnimation(0, "Idle", true);
    fishTank->addAnimation(0, "Tap", true);
    fishTank->addAnimation(0, "Run", true);
    mHelper::printAllAnimation(fishTank);

    // These rows follow the fish tank so that the filter lies over it as well as over the room,
    // while the home button stays above the filter.
    patterns::addRows(this, {
        {&Main_Level::nightFilter, {"Night_Filter.png", centre, Scale::wideFit()}},
        {&Main_Level::homeButton, {"Main_Home.png", {70 - ip, 700}}},
    });
    // 80 of 255 is about a third, so the room stays visible through the filter.
    nightFilter->setOpacity(kNightFilterOpacity);
}

void Main_Level::buildThumbnails() {
    float popDelay = kFirstPopDelay;
    // The pop delays run 0.22, 0.34, 0.46 and so on up to 0.82 seconds, so the last thumbnail has
    // reached full size after 0.94 seconds.
    for (int i = 0; i < kThumbnailCount; ++i, popDelay += kPopStagger) {
        Sprite* thumbnail = Sprite::create(kThumbnails[i].file);
        // Keeps the thumbnail out of sight until its delay has passed.
        thumbnail->setScale(0);
        // The breathing keeps an action running on the thumbnail all the time, so an isIdle test
        // could not be used to guard its taps.
        thumbnail->runAction(seq(delay(popDelay), scaleTo(kPopTime, 1),
                                 repeat(seq(scaleTo(kBreathTime, {1, kBreathSquashY}), scaleTo(kBreathTime, {1, 1})),
                                        kBreaths)));
        // A second action with the same delay lets the click start together with the pop without
        // holding up the breathing.
        thumbnail->runAction(seq(delay(popDelay), SoundAction::create(kTapSound, kPopCueLength)));
        addChild(thumbnail);
        thumbnails[i] = thumbnail;
    }
    for (int i = 0; i < kThumbnailCount; ++i)
        thumbnails[i]->setPosition(isIphone5 ? kThumbnails[i].wideScreenPosition : kThumbnails[i].position);
}

void Main_Level::buildZones() {
    constexpr const char* zone = "Face_Tuch.png";
    // Half the picture's size each way; the face zone has no scale of its own and takes the
    // default screen fit.
    const Scale small = Scale::by(kSmallZoneScale);
    patterns::addRows(this, {
        {&Main_Level::faceZone, {zone, {509.83f, 496.39f}}},
        {&Main_Level::leftLegZone, {zone, {420, 169.99f}, small}},
        {&Main_Level::rightLegZone, {zone, {620, 169.99f}, small}},
        {&Main_Level::touchZone, {zone, {362.31f, 282.85f}, small}},
        {&Main_Level::rightHandZone, {zone, {666.47f, 290.34f}, small}},
    });
}

void Main_Level::buildBaby() {
    const Size win = Director::getInstance()->getWinSize();
    baby = BabyRig::create();
    baby->setPosition(win.width / 2 - 15, -10);
    baby->setScale(1);
    addChild(baby);
    baby->addAnimation(0, kBabyIdle, true);
    BabyRig::resetOutfit(baby, kBabyDress, true);
    BabyRig::hideAllPropsExcept(baby, {"1_1", "Toy_Thumb_handle", "u_wear"});
    baby->addAnimation(0, kBabyIdle, true);
    mHelper::printAllAnimation(baby);
}

patterns::BabyZones Main_Level::babyZones() const { return {faceZone, leftLegZone, rightLegZone, rightHandZone}; }

void Main_Level::onTouchEnded(Touch*, Event*) {
    // A tap on a zone that is still cooling down counts as no reaction, so it can still open a
    // thumbnail lying under it.
    if (!patterns::reactToBabyZones(babyZones(), touchPoint, baby)) openTappedThumbnail();
    // Tested on its own, whether or not the zones or thumbnails took the tap.
    if (patterns::hits(homeButton, touchPoint)) pressAndLeave(homeButton, &Main_Screen::createScene);
}

bool Main_Level::openTappedThumbnail() {
    for (int i : kThumbnailTestOrder) {
        if (!patterns::hits(thumbnails[i], touchPoint)) continue;
        // The ad belongs to opening an activity; the home button calls pressAndLeave without it.
        mHelper::showFullScreenAd();
        pressAndLeave(thumbnails[i], kThumbnails[i].opens);
        return true;
    }
    return false;
}

// `pressed` must be a direct child of this scene, because its position is used unchanged to place
// the burst in the scene.
void Main_Level::pressAndLeave(Node* pressed, SceneFactory target) {
    patterns::burstAt(this, kBurst, pressed->getPosition());
    AudioEngine* audio = AudioEngine::getInstance();
    // The silence has to come before the cue, or stopAllEffects would cut the cue off as well.
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);
    playEffect(kTapSound);
    patterns::pressPulse(pressed);
    changeScene(target(), kLeaveFade);
}

SceneFactory Main_Level::backKeyTarget() const { return &Main_Screen::createScene; }
