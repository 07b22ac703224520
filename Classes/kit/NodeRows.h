#pragma once
// Building a scene's node inventory from its table: one row per node (picture, position, scale,
// z and start state), either into a member of the scene or, for decorations nothing refers to
// again, straight into the parent.
//
//   using NodeRows::Scale;
//   NodeRows::addRows(this, {
//       {&Bathview::background, {"Bath_Bg.png", centre, Scale::wideFit()}},
//       {&Bathview::handPointer, {"Hand_indication.png", {397, 617.5f}, Scale::fit(), 20, {.visible = false}}},
//   });
//   NodeRows::addDecorations(this, {
//       {"Bath_Shelf.png", {140 - ip, 390}},
//       {"Bath_Duck.png", {220, 320}, Scale::by(0.5f), 2},
//   });
#include <initializer_list>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace NodeRows {

// How a row scales its node: by `fitToScreen`, by a factor, by `fitToScreen` times a factor
// (on each axis), or the room backgrounds' x 1.1 with y as `fitToScreen`.
struct Scale {
    enum class Kind { Fit, Factor, WideFit, FitTimes } kind = Kind::Fit;
    float factor = 1;
    float factorY = 1;  // FitTimes only: the factor on y
    static Scale fit() { return {Kind::Fit, 1}; }
    static Scale by(float f) { return {Kind::Factor, f}; }
    static Scale wideFit() { return {Kind::WideFit, 1}; }
    static Scale fitTimes(float f) { return {Kind::FitTimes, f, f}; }
    static Scale fitTimes(float x, float y) { return {Kind::FitTimes, x, y}; }
};

// What a row's node starts as, when it is not shown at full opacity without a tag.
struct StartState {
    uint8_t opacity = 255;
    bool visible = true;
    int tag = engine::Node::kInvalidTag;
};

struct SpriteRow {
    const char* file;
    engine::Vec2 position;
    Scale scale = Scale::fit();
    int z = 0;
    StartState start = {};
};

void applyScale(engine::Node* node, Scale scale);
// A sprite of the row, placed, scaled, put in its start state and added to `parent` at the
// row's z.
engine::Sprite* addSprite(engine::Node* parent, const SpriteRow& row);

// Rows nothing refers to again, added to `parent` in order.
void addDecorations(engine::Node* parent, std::initializer_list<SpriteRow> rows);

// A row of a scene's node table and the member of the scene that holds its sprite.
template <class Scene>
struct MemberRow {
    engine::Sprite* Scene::*member;
    SpriteRow sprite;
};
// Builds the rows in order, each into its member, as children of `parent` (default: the scene).
template <class Scene>
void addRows(Scene* scene, engine::Node* parent, std::initializer_list<MemberRow<Scene>> rows) {
    for (const MemberRow<Scene>& row : rows) scene->*row.member = addSprite(parent, row.sprite);
}
template <class Scene>
void addRows(Scene* scene, std::initializer_list<MemberRow<Scene>> rows) {
    addRows(scene, scene, rows);
}

}  // namespace NodeRows
