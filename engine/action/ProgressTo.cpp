/*
 * Moves a node's percentage from one value to another over the action's duration. startWithTarget
 * looks up the PercentageDisplay interface once and update writes through it. A node without that
 * interface is left as it is.
 */
#include "action/ProgressTo.h"

#include <cmath>

#include "action/ActionIntervals.h"
#include "scene/Node.h"

namespace engine {

ProgressFromTo::ProgressFromTo(float duration, float from, float to) : from_(from), to_(to) {
    initWithDuration(duration);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    if (!detail::isValidDuration(duration) || !std::isfinite(from) || !std::isfinite(to)) return nullptr;
    return autoreleased(new ProgressFromTo(duration, from, to));
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    display_ = dynamic_cast<PercentageDisplay*>(target);
}

void ProgressFromTo::update(float t) {
    // From 20 to 80, t = 0.25 sets 35; at t = 1 std::lerp gives exactly to_.
    if (target_ && display_) display_->setPercentage(std::lerp(from_, to_, t));
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

ProgressTo* ProgressTo::create(float duration, float to) {
    if (!detail::isValidDuration(duration) || !std::isfinite(to)) return nullptr;
    return autoreleased(new ProgressTo(duration, to));
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // Read after the base call, which sets display_; this replaces the 0 passed by the
    // constructor.
    if (display_) from_ = display_->getPercentage();
}

ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

}  // namespace engine
