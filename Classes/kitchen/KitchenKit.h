#pragma once
// What the guided kitchen scenes (the juice bar, the milk bottle) share: the table of objects
// the child carries (which nodes follow the finger, where they go home, what they must reach and
// what dropping them there does), taking hold of one, sending it home, and the rising level bars.
//
//   // touch-moved: the carried object follows the finger and drops when it reaches its target
//   if (draggedObject != kNothing) KitchenKit::carry(this, carried(), touchPoint);
//   // touch-began, the child takes hold of the water glass
//   KitchenKit::takeHold(hand, dropHint);
//   draggedObject = kWaterGlass;
//   // touch-ended, let go short of the target: home in |distance x 0.1 / 130| s, touches refused
//   KitchenKit::sendHome(background, dropHint, carried());
//   draggedObject = kNothing;
#include <array>
#include <string>

#include "kit/NumberedNames.h"

#include "kit/DragHome.h"
#include "action/ActionInstants.h"
#include "base/Math.h"
#include "scene/Node.h"
#include "scene/ProgressTimer.h"

namespace KitchenKit {


// A bar timer of `file` at the centre of `parent` that fills upwards from `midpoint`, at
// `percentage`.
engine::ProgressTimer* addRisingBar(engine::Node* parent, const char* file, int z, engine::Vec2 midpoint,
                                    float percentage);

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

// The child takes hold of something: the drop hint shows, the hand's hint stops, the tap sounds.
void takeHold(engine::Node* hand, engine::Node* dropHint);

}  // namespace KitchenKit
