#pragma once
// Drag and glide home: an object the child picks up follows the touch; dropped on its target it
// stays, let go short of it it glides home in |distance × 0.1 / 130| seconds (1300 units a
// second). While it glides, a wait runs on the scene's lock node (usually the background), and
// a scene that refuses touches while its lock node is busy ignores the child meanwhile.
//
//   // touch-began
//   if (DragHome::touchesRefused(background)) return false;
//   // touch-moved
//   DragHome::follow({glassBack, glassFront}, touchPoint);
//   if (DragHome::boxesMeet(dropHint, glassFront)) { ... dropped ... }
//   // touch-ended, let go short of the target: measured on the glass front, both parts go home
//   DragHome::returnHome(background, glassFront->getPosition(), kGlassHome,
//                        {{glassBack, kGlassHome}, {glassFront, kGlassHome}});
//   // a held copy that glides back to its shelf, then hides and is parked
//   const float t = DragHome::glideSeconds(heldFlour->getPosition(), shelfFlour->getPosition());
//   DragHome::glide({{heldFlour, shelfFlour->getPosition()}}, t,
//                   [] { return engine::act::seq(engine::act::hide(), engine::act::place({-500, -500})); });
//
// A scene's carried objects as a table (DragHome::Carried): which nodes follow the finger, where
// they go home, what they must reach and what dropping them there does.
//   // touch-moved: the carried object follows the finger and drops when it reaches its target
//   if (draggedObject != kNothing) DragHome::carry(this, carried(), touchPoint);
//   // touch-ended, let go short of the target: home in |distance x 0.1 / 130| s, touches refused
//   DragHome::sendHome(background, dropHint, carried());
#include <array>
#include <functional>
#include <initializer_list>

#include "action/Action.h"
#include "base/Math.h"
#include "scene/Node.h"

namespace DragHome {

// Seconds an object takes to glide from `from` to `home`.
float glideSeconds(engine::Vec2 from, engine::Vec2 home);

// One node of a dragged object and the place it returns to.
struct Part {
    engine::Node* node;
    engine::Vec2 home;
};

// Moves every part to its home in `seconds`. `then`, when given, makes the action each part
// runs after arriving (called once per part).
void glide(std::initializer_list<Part> parts, float seconds,
           const std::function<engine::FiniteTimeAction*()>& then = {});

// The whole return of an undropped object: the time measured from `measuredFrom` to
// `measuredHome`, a wait of that time on `lock` (touches are refused meanwhile), and every part
// gliding home in that time. Returns the time.
float returnHome(engine::Node* lock, engine::Vec2 measuredFrom, engine::Vec2 measuredHome,
                 std::initializer_list<Part> parts);

// The lock is busy: a glide home (or another wait the scene put there) is running on it.
inline bool touchesRefused(const engine::Node* lock) { return lock->getNumberOfRunningActions() > 0; }

// Puts every node at the touch point.
void follow(std::initializer_list<engine::Node*> nodes, engine::Vec2 point);

// The two nodes' bounding boxes overlap (both in the same parent's space).
bool boxesMeet(const engine::Node* a, const engine::Node* b);

// The straight-line distance between the two points is at most `reach`.
bool within(engine::Vec2 a, engine::Vec2 b, float reach);

// ---- tables of dragged objects
// An object the child carries: the nodes that follow the finger (they move as one; the first
// one's box must meet the target, and the glide home is measured from it), where they return
// when let go short of the target, the target (a node's box, or a fixed spot when there is no
// node) and what dropping it there does.
template <class Scene>
struct Carried {
    std::array<engine::Node*, 3> parts{};
    engine::Vec2 home;
    const engine::Node* target = nullptr;
    engine::Rect targetSpot;
    void (Scene::*drop)() = nullptr;
};

// The lead part's box meets the target's box (or the target spot).
bool reached(const engine::Node* lead, const engine::Node* target, const engine::Rect& targetSpot);

// The object follows `point`; reaching its target drops it there.
template <class Scene>
void carry(Scene* scene, const Carried<Scene>& c, engine::Vec2 point) {
    if (!c.parts[0]) return;
    DragHome::follow({c.parts[0], c.parts[1], c.parts[2]}, point);
    if (c.drop && reached(c.parts[0], c.target, c.targetSpot)) (scene->*c.drop)();
}

// The drop hint hides and the object glides home, a wait on `lock` refusing touches meanwhile.
template <class Scene>
void sendHome(engine::Node* lock, engine::Node* dropHint, const Carried<Scene>& c) {
    dropHint->setVisible(false);
    if (!c.parts[0]) return;
    DragHome::returnHome(lock, c.parts[0]->getPosition(), c.home,
                         {{c.parts[0], c.home}, {c.parts[1], c.home}, {c.parts[2], c.home}});
}

// What a scene does with one kind of dragged object: while it moves under the finger, and when
// it is let go (either may be none).
template <class Scene>
struct DragRow {
    void (Scene::*move)() = nullptr;
    void (Scene::*letGo)() = nullptr;
};
// Runs the row's move (or let-go) handler on `scene`, if it has one.
template <class Scene>
void moved(Scene* scene, const DragRow<Scene>& row) {
    if (row.move) (scene->*row.move)();
}
template <class Scene>
void letGo(Scene* scene, const DragRow<Scene>& row) {
    if (row.letGo) (scene->*row.letGo)();
}

}  // namespace DragHome
