/*
 * Builds the hub in layers and routes its taps. Room, thumbnails, touch zones and baby are added
 * in that order, and the thumbnail table drives both the building and the tap test. When a touch
 * ends, the baby's zones are asked first and the thumbnails only if no zone reacted, while the
 * home button is tested on its own after either outcome.
 */
#include "menus/Main_Level.h"

#include "action/Builders.h"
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


constexpr float kSunTurn = 15;  // seconds per full turn

// The thumbnails pop in one after another, each with a short click, then breathe for ever.
constexpr float kFirstPopDelay = 0.22f;

constexpr int kBabyDress = 5;

// The second position of each row lies 40 or 50 nearer the middle of the screen than the first:
// 180 to 230 on the left, 844 to 794 on the right. kThumbnailTestOrder refers to rows by index, so
// reordering rows means rewriting it.
const ThumbnailMenu::Thumbnail kThumbnails[Main_Level::kThumbnailCount] = {
    {"Main_Thumb_1.png", {180, 640}, {230, 640}, scenes::Bathview},
    {"Main_Thumb_2.png", {100, 419}, {140, 419}, scenes::DressUP},
    {"Main_Thumb_3.png", {160, 200}, {200, 200}, scenes::Sleeping_view},
    {"Main_Thumb_4.png", {844, 640}, {794, 640}, scenes::Food_Level},
    {"Main_Thumb_5.png", {924, 419}, {884, 419}, scenes::BirthdayScreen},
    {"Main_Thumb_6.png", {864, 200}, {824, 200}, scenes::DrawPage},
};
// Which thumbnail wins where boxes overlap: the left column top down, then the right column
// with the bottom one before the middle one.
constexpr int kThumbnailTestOrder[Main_Level::kThumbnailCount] = {0, 1, 2, 3, 5, 4};

}  // namespace

void Main_Level::buildScene() {
    changeMusic(Rooms::kNurseryMusic, Rooms::kNurseryMusicVolume);
    buildRoom();
    buildThumbnails();
    // The zone shift has to follow the baby: 0 belongs to her place near the middle, as 210 does
    // on the title screen.
    zones = BabyStage::addZones(this, 0);
    buildBaby();
}

void Main_Level::buildRoom() {
    const Size win = Stage::get().designSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&Main_Level::skyPanel, {"Rectangle_2.png", {100, win.height / 2 + 270}}},
        {&Main_Level::sun, {"sun.png", {131.04f, 731.94f}}},
        {&Main_Level::room, {"Level_Main_bg.png", centre, Scale::wideFit()}},
    });
    Rooms::addNurseryFurniture(this, ip);
    Rooms::addNurseryToys(this, ip, Rooms::kTeddyInTheHub);
    // A relative turn repeats without a jump: 360 degrees in 15 s is a steady 24 degrees a second.
    sun->runAction(forever(rotateBy(kSunTurn, 360)));

    fishTank = Rooms::addFishTank(this, {200 - ip, 505});
    mHelper::printAllAnimation(fishTank);

    // Added after the room and the tank but before the home button, which therefore is not under
    // the filter.
    nightFilter = Rooms::addNurseryNightFilter(this);
    NodeRows::addRows(this, {{&Main_Level::homeButton, {"Main_Home.png", {70 - ip, 700}}}});
}

void Main_Level::buildThumbnails() {
    ThumbnailMenu::build(this, kThumbnails, thumbnails, {.firstPopDelay = kFirstPopDelay});
}

void Main_Level::buildBaby() {
    const Size win = Stage::get().designSize();
    baby = BabyStage::place(this, {.position = {win.width / 2 - 15, -10},
                                   .outfit = BabyStage::Outfit::dress(kBabyDress, true),
                                   .props = BabyStage::Props::allExcept({"1_1", "Toy_Thumb_handle", "u_wear"}),
                                   .idleLoops = 2});
}

void Main_Level::onTouchEnded(Touch*, Event*) {
    if (!BabyStage::reactToZones(zones, touchPoint, baby)) openTappedThumbnail();
    if (patterns::hits(homeButton, touchPoint))
        SceneExit::pressAndLeave(this, homeButton, scenes::Main_Screen, SceneExit::kBackButton);
}

bool Main_Level::openTappedThumbnail() {
    return ThumbnailMenu::openTapped(this, kThumbnails, thumbnails, touchPoint, kThumbnailTestOrder);
}
