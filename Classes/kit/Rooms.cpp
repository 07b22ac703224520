/*
 * Places the nursery's shared pieces under a parent the caller supplies. The night filter,
 * furniture and toys go through NodeRows, while the fish tank is made from its skeleton files and
 * added directly. `shift` is subtracted from the x of the furniture and of the toys other than the
 * teddy bear, so a positive value moves them left. No state is kept between calls: callers hold
 * the returned pointers if they want to react to taps.
 */
#include "kit/Rooms.h"

#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "scene/Stage.h"

using namespace engine;

namespace Rooms {

namespace {
constexpr float kTeddyX = 1094.37f;
// Out of 255, so the filter is about 31% opaque.
constexpr uint8_t kNightFilterOpacity = 80;
}  // namespace

Sprite* addNurseryNightFilter(Node* parent) {
    const Size win = Stage::get().designSize();
    return NodeRows::addSprite(parent, {"Night_Filter.png", {win.width / 2, win.height / 2}, NodeRows::Scale::wideFit(),
                                        0, {.opacity = kNightFilterOpacity}});
}

void addNurseryFurniture(Node* parent, float shift) {
    NodeRows::addDecorations(parent, {
        {"Frem.png", {330 - shift, 680}},
        {"Table.png", {140 - shift, 390}},
    });
}

NurseryToys addNurseryToys(Node* parent, float shift, float teddyY) {
    NurseryToys toys;
    // With a `shift` of 167 the boat lands at x 53 and ball1 at -47, while the teddy bear stays at
    // 1094.37.
    NodeRows::addRows(&toys, parent, {
        {&NurseryToys::boat, {"Toy_7.png", {220 - shift, 320}}},
        {&NurseryToys::duck, {"Toy_8.png", {280 - shift, 440}}},
        {&NurseryToys::train, {"Main_Train.png", {140 - shift, 430}}},
        {&NurseryToys::teddyBear, {"Main_Teddy_bear.png", {kTeddyX, teddyY}}},
        {&NurseryToys::ball3, {"Toy_3_3.png", {250 - shift, 170}}},
        {&NurseryToys::ball2, {"Toy_3_2.png", {165 - shift, 190}}},
        {&NurseryToys::ball1, {"Toy_3_1.png", {120 - shift, 175}}},
    });
    return toys;
}

SkeletonAnimation* addFishTank(Node* parent, Vec2 position) {
    SkeletonAnimation* fishTank = mHelper::createAnimation("Fish_Tank.json", "Fish_Tank.atlas", 1);
    fishTank->setPosition(position);
    parent->addChild(fishTank);
    // One cycle of each, then "Run" for ever.
    fishTank->addAnimation(0, "Idle", true);
    fishTank->addAnimation(0, "Tap", true);
    fishTank->addAnimation(0, "Run", true);
    return fishTank;
}

}  // namespace Rooms
