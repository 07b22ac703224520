/*
 * Builds a vertical level bar inside a parent node, and switches the guide from pointing at an
 * object to showing where the held one goes.
 */
#include "kitchen/KitchenKit.h"

#include "kit/NumberedNames.h"

#include <cstdio>

#include "action/Builders.h"
#include "kit/HandHint.h"
#include "kit/SceneFrame.h"
#include "scene/Sprite.h"

using namespace engine;
using namespace engine::act;

namespace KitchenKit {

namespace {
constexpr const char* kTapSound = "ObjTap.mp3";
}  // namespace


ProgressTimer* addRisingBar(Node* parent, const char* file, int z, Vec2 midpoint, float percentage) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(file));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(midpoint);
    // Zero in x keeps the bar at its full width; the percentage changes the height alone, so 50
    // shows half.
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(percentage);
    const Size size = parent->getContentSize();
    bar->setPosition(size.width / 2, size.height / 2);
    parent->addChild(bar, z);
    return bar;
}

void takeHold(Node* hand, Node* dropHint) {
    dropHint->setVisible(true);
    HandHint::stop(hand);
    SceneFrame::playEffect(kTapSound);
}

}  // namespace KitchenKit
