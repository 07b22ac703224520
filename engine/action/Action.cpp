#include "action/Action.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float d) {
    duration_ = d;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // Within the tolerance of the end the action lands exactly on its final state.
    update(isDone() ? 1.0f : float(std::clamp(elapsed_ / duration_, 0.0, 1.0)));
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace engine
