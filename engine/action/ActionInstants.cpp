/*
 * Carries out the one-shot actions. The work sits in update(), which ActionInstant::step() calls
 * once with 1, and a null target makes it a no-op except in CallFunc, which needs no target.
 * Copies and opposites are built through the same create() functions, so they pass the same
 * checks.
 */
#include "action/ActionInstants.h"

#include <cmath>

#include "scene/Node.h"

namespace engine {

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    // Visibility is read when the action runs, not when it is created, so two toggles in a row
    // cancel out.
    if (target_) target_->setVisible(!target_->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }

Place* Place::create(Vec2 position) {
    // Keeps NaN and infinity out of the node's position.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return nullptr;
    return autoreleased(new Place(position));
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
Place* Place::clone() const { return create(position_); }

FlipX* FlipX::create(bool flipped) { return autoreleased(new FlipX(flipped)); }
void FlipX::update(float) {
    // A cross-cast from Node to an unrelated interface: it gives null both for a null target and
    // for a node that cannot be flipped.
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedX(flipped_);
}
FlipX* FlipX::clone() const { return create(flipped_); }
// Opposite of the requested flip, not a return to the earlier state: the reverse of FlipX(true)
// unflips a node that was already flipped before.
FlipX* FlipX::reverse() const { return create(!flipped_); }

FlipY* FlipY::create(bool flipped) { return autoreleased(new FlipY(flipped)); }
void FlipY::update(float) {
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedY(flipped_);
}
FlipY* FlipY::clone() const { return create(flipped_); }
FlipY* FlipY::reverse() const { return create(!flipped_); }

CallFunc* CallFunc::create(std::function<void()> fn) {
    // Calling an empty std::function throws, so refusing it here lets update() call fn_ unchecked.
    if (!fn) return nullptr;
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) { fn_(); }
// The clone gets its own copy of the function object, including anything captured by value.
CallFunc* CallFunc::clone() const { return create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    if (!fn) return nullptr;
    return autoreleased(new CallFuncN(std::move(fn)));
}
void CallFuncN::update(float) {
    if (target_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new RemoveSelf(cleanup)); }
// Cleanup drops the node's actions, possibly this one, so no member is read after the call.
void RemoveSelf::update(float) {
    // The last use of the target: removal may destroy it.
    if (Node* node = target_) node->removeFromParent(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

}  // namespace engine
