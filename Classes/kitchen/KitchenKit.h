#pragma once
// What the guided kitchen scenes (the juice bar, the milk bottle) share: taking hold of a
// carried object (the table of them is DragHome::Carried), and the rising level bars.
//
//   // touch-began, the child takes hold of the water glass
//   KitchenKit::takeHold(hand, dropHint);
//   draggedObject = kWaterGlass;
#include <string>

#include "kit/NumberedNames.h"

#include "action/ActionInstants.h"
#include "base/Math.h"
#include "kit/DragHome.h"
#include "scene/Node.h"
#include "scene/ProgressTimer.h"

namespace KitchenKit {


// A bar timer of `file` at the centre of `parent` that fills upwards from `midpoint`, at
// `percentage`.
engine::ProgressTimer* addRisingBar(engine::Node* parent, const char* file, int z, engine::Vec2 midpoint,
                                    float percentage);

// The child takes hold of something: the drop hint shows, the hand's hint stops, the tap sounds.
void takeHold(engine::Node* hand, engine::Node* dropHint);

}  // namespace KitchenKit
