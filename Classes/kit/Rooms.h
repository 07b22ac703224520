#pragma once
// The rooms several scenes show, each row set in one place: the nursery's furniture and toys,
// seen in the title screen, the activity hub and the kitchen.
//
//   NodeRows::addRows(this, {{&Food_Level::background, {"food_BG.png", centre}}});
//   Rooms::addNurseryFurniture(this, 0);       // wall frame, table
//   NodeRows::addDecorations(this, {{"carpet.png", {512, 180}}});
//   Rooms::addNurseryToys(this, 0, Rooms::kTeddyOnTheFloor);
#include "base/Math.h"
#include "scene/Node.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

namespace Rooms {

// The nursery's music and its volume.
inline constexpr const char* kNurseryMusic = "bg_dark cartoon.mp3";
inline constexpr float kNurseryMusicVolume = 0.02f;

// Where the teddy bear sits: on the floor (title, kitchen) or a little lower (the hub).
inline constexpr float kTeddyOnTheFloor = 330;
inline constexpr float kTeddyInTheHub = 300;

// The dim evening light laid over the whole nursery (the menus' rooms).
engine::Sprite* addNurseryNightFilter(engine::Node* parent);

// The wall frame and the table, `shift` units left of their places (scenes that move their
// left-hand nodes on wide screens pass `iphonePos`).
void addNurseryFurniture(engine::Node* parent, float shift);
// The nursery's toys, for the scenes whose toys react to taps.
struct NurseryToys {
    engine::Sprite* boat = nullptr;
    engine::Sprite* duck = nullptr;
    engine::Sprite* train = nullptr;
    engine::Sprite* teddyBear = nullptr;
    engine::Sprite* ball3 = nullptr;
    engine::Sprite* ball2 = nullptr;
    engine::Sprite* ball1 = nullptr;
};
// The boat, the duck, the train, the teddy bear (at the right edge, height `teddyY`, never
// shifted) and the three balls, in that drawing order.
NurseryToys addNurseryToys(engine::Node* parent, float shift, float teddyY);

// The nursery's fish tank at `position` in `parent`: one cycle of "Idle", one of "Tap", then
// "Run" for ever.
engine::SkeletonAnimation* addFishTank(engine::Node* parent, engine::Vec2 position);

}  // namespace Rooms
