#pragma once
// The little lives of the kitchen scenes' walls: the lion that blinks and the fish tank's show.
//
//   lionEyesClosed = NodeRows::addSprite(this, {"Lion_eye_off_3_3.png", {1024, 685}});
//   KitchenCritters::blink(lionEyesClosed);
//   KitchenCritters::startFishTankShow(fishTank);
#include "scene/Node.h"
#include "scene/SkeletonAnimation.h"

namespace KitchenCritters {

// The lion's closed eyes show for 0.2 s and hide for 0.5 s, 4294967295 times (for ever in
// practice).
void blink(engine::Node* closedEyes);

// Clears the fish tank's tracks and queues "Tap", "Tap", "Run", "Tap", "Tap" once each, then
// "Run" looping.
void startFishTankShow(engine::SkeletonAnimation* fishTank);

}  // namespace KitchenCritters
