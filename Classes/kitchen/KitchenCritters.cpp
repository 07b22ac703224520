/*
 * Starts the wall animations and returns at once: the actions and the queued clips then run on the
 * node passed in, and no state is kept here.
 */
#include "kitchen/KitchenCritters.h"

#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace KitchenCritters {

namespace {
constexpr float kEyesShut = 0.2f;
constexpr float kEyesOpen = 0.5f;
constexpr unsigned kEndlessRepeats = 4294967295u;
}  // namespace

void blink(Node* closedEyes) {
    closedEyes->runAction(repeat(seq(show(), delay(kEyesShut), hide(), delay(kEyesOpen)), kEndlessRepeats));
}

void startFishTankShow(SkeletonAnimation* fishTank) {
    fishTank->clearTracks();
    // Queued without looping, so each clip gives way to the next.
    for (const char* clip : {"Tap", "Tap", "Run", "Tap", "Tap"}) fishTank->addAnimation(0, clip, false);
    fishTank->addAnimation(0, "Run", true);
}

}  // namespace KitchenCritters
