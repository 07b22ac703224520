/*
 * Animates a hand sprite as a looping tap, sweep or drag hint, and creates the particle hint for
 * drop places. Each hint is one repeating action run on the hand, and its state lives entirely in
 * that node. A guide table is turned into these same hints one step at a time, with the caller
 * keeping the index.
 */
#include "kit/HandHint.h"

#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace HandHint {

namespace {

constexpr float kRest = 0.1f;
constexpr const char* kDropHintFile = "PutHint.plist";

Action* endless(FiniteTimeAction* cycle, Loop loop) {
    if (loop == Loop::Forever) return forever(cycle);
    return repeat(cycle, kEndlessRepeats);
}

}  // namespace

void tap(Node* hand, Vec2 at, Loop loop, Pulse pulse) {
    hand->setPosition(at);
    hand->setVisible(true);
    // One pulse takes twice the half time, 0.4 s by default, and ends at scale 1 whatever scale
    // the hand had before.
    hand->runAction(endless(seq(scaleTo(pulse.half, {pulse.squash.x, pulse.squash.y}), scaleTo(pulse.half, {1, 1})), loop));
}

void sweep(Node* hand, const Sweep& sweep) {
    if (sweep.from) hand->setPosition(*sweep.from);
    if (sweep.shownAtOnce) hand->setVisible(true);
    // With hides set, the trip back is made unseen, and the show that opens the next cycle brings
    // the hand back.
    FiniteTimeAction* cycle = sweep.hides
        ? seq(show(), moveTo(sweep.out, sweep.to), hide(), moveTo(sweep.backTime, sweep.back))
        : static_cast<FiniteTimeAction*>(seq(show(), moveTo(sweep.out, sweep.to), moveTo(sweep.backTime, sweep.back)));
    hand->runAction(forever(cycle));
}

void drag(Node* hand, const Path& path) {
    // Placing the hand first restarts every cycle from the same point. Both orders last equally
    // long: 0.1 + 0.8 + 0.1 = 1 s by default.
    FiniteTimeAction* cycle = path.reveal == Reveal::ShowThenWait
        ? static_cast<FiniteTimeAction*>(seq(place(path.from), show(), delay(kRest), moveTo(path.travel, path.to), delay(kRest), hide()))
        : seq(place(path.from), delay(kRest), show(), moveTo(path.travel, path.to), delay(kRest), hide());
    hand->runAction(endless(cycle, path.loop));
}

namespace {
Vec2 where(const Spot& spot) { return spot.node ? spot.node->getPosition() + spot.shift : spot.shift; }
}  // namespace

bool runGuide(Node* hand, std::span<const GuideStep> guide, int index) {
    // An index one past the last step gives false, so a caller can count up until the guide runs
    // out.
    if (index < 0 || size_t(index) >= guide.size()) return false;
    const GuideStep& step = guide[size_t(index)];
    // Runs before the spots are read, because it may move the nodes they refer to.
    if (step.prepare) step.prepare();
    if (step.hint == GuideStep::Hint::Tap)
        tap(hand, where(step.from), step.loop);
    else
        drag(hand, {.from = where(step.from), .to = where(step.to), .travel = step.travel, .reveal = step.reveal,
                    .loop = step.loop});
    return true;
}

void stop(Node* hand) {
    hand->stopAllActions();
    hand->setVisible(false);
}

void park(Node* hand, Vec2 parking) {
    // Visibility is left as it was, unlike in stop.
    hand->stopAllActions();
    hand->setPosition(parking);
}

ParticleSystem* addDropHint(Node* parent, Vec2 at, int z, ParticleSystem::PositionType positionType) {
    ParticleSystem* hint = ParticleSystem::create(kDropHintFile);
    hint->setPositionType(positionType);
    hint->setPosition(at);
    hint->setVisible(false);
    parent->addChild(hint, z);
    return hint;
}

}  // namespace HandHint
