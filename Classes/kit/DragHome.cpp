/*
 * Moves dragged nodes with the finger, tests whether they have arrived and glides them home at
 * constant speed. One duration is measured from a single pair of points and shared by all parts,
 * so they arrive together.
 */
#include "kit/DragHome.h"

#include <cmath>

#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace DragHome {

namespace {
// 130 units take 0.1 s, so a drop 650 units from home glides for 0.5 s.
constexpr float kSecondsPerUnit = 0.1f / 130;
}  // namespace

float glideSeconds(Vec2 from, Vec2 home) { return std::fabs(from.distance(home) * kSecondsPerUnit); }

void glide(std::initializer_list<Part> parts, float seconds, const std::function<FiniteTimeAction*()>& then) {
    for (const Part& part : parts) {
        if (!part.node) continue;
        // Called anew for each part, so it must build a new action every time, not hand out a
        // shared one.
        if (then) part.node->runAction(seq(moveTo(seconds, part.home), then()));
        else part.node->runAction(moveTo(seconds, part.home));
    }
}

float returnHome(Node* lock, Vec2 measuredFrom, Vec2 measuredHome, std::initializer_list<Part> parts) {
    const float seconds = glideSeconds(measuredFrom, measuredHome);
    // The wait lasts exactly as long as the glide. Unlike the parts, the lock must not be null.
    lock->runAction(delay(seconds));
    glide(parts, seconds);
    return seconds;
}

void follow(std::initializer_list<Node*> nodes, Vec2 point) {
    for (Node* node : nodes)
        if (node) node->setPosition(point);
}

bool boxesMeet(const Node* a, const Node* b) { return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox()); }

bool within(Vec2 a, Vec2 b, float reach) { return a.distance(b) <= reach; }

// A target node takes precedence over the spot, which is then ignored.
bool reached(const engine::Node* lead, const engine::Node* target, const engine::Rect& targetSpot) {
    if (target) return boxesMeet(lead, target);
    return lead->getBoundingBox().intersectsRect(targetSpot);
}

}  // namespace DragHome
