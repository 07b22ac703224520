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

}  // namespace DragHome
