/*
 * Implements the timed actions and the composites that combine them. A simple action records the
 * node's state when started and computes the value for a progress t in update(). A composite wraps
 * each child in a PartRunner and works in absolute seconds: step() and update() both lead to
 * advanceTo(), which finishes the parts whose end has passed, starts the next and drives the
 * running ones to their local time. Parts move only forwards, and startWithTarget() must come
 * before any advance. The create() functions return nullptr for unusable arguments, while clone()
 * and reverse() build new, unstarted actions.
 */
#include "action/ActionIntervals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/Node.h"

namespace engine {

namespace {

constexpr double kEps = ActionInterval::kTimeEpsilon;

// Exact at both ends (std::lerp guarantees lerp(a, b, 1) == b), so a "to" action lands on its
// value; extrapolates for eased progress outside 0..1.
float lerp(float a, float b, float t) { return std::lerp(a, b, t); }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec2 v) { return finite(v.x) && finite(v.y); }

// Each jump is the parabola 4f(1 - f), peaking at `height` halfway. With 2 jumps and t = 0.25, f
// is 0.5 and the offset is the full height. At t = 1 the product is a whole number, so f is 0 and
// the action ends with no offset; 0 jumps give no offset at all.
float jumpOffset(float height, unsigned jumps, float t) {
    const float frac = std::fmod(t * float(jumps), 1.0f);
    return height * 4 * frac * (1 - frac);
}

// Clamps a time to [0, length]; NaN counts as 0.
double clampTime(double seconds, double length) {
    if (!(seconds > 0)) return 0;
    return std::min(seconds, length);
}

}  // namespace

namespace detail {

// Zero is allowed: such an action goes straight to its final state.
bool isValidDuration(float seconds) { return std::isfinite(seconds) && seconds >= 0; }

// A composite's length is taken as a double, and may be infinite, because its float duration_ is
// only a rounded copy. setDuration() does not check its argument, so a negative duration is
// treated as 0 here. The action must not be null.
double lengthOf(const FiniteTimeAction* action) {
    if (auto* timeline = dynamic_cast<const TimelineAction*>(action)) return timeline->getLength();
    const double d = action->getDuration();
    return d > 0 ? d : 0;  // also NaN
}

// ---- the properties of the "to" family

Vec2 readPosition(const Node& node) { return node.getPosition(); }
void writePosition(Node& node, Vec2 position) { node.setPosition(position); }
// Scale, skew and rotation have one accessor per axis; packing both into a Vec2 lets one
// interpolation call handle the pair.
Vec2 readScale(const Node& node) { return {node.getScaleX(), node.getScaleY()}; }
void writeScale(Node& node, Vec2 scale) {
    node.setScaleX(scale.x);
    node.setScaleY(scale.y);
}
Vec2 readSkew(const Node& node) { return {node.getSkewX(), node.getSkewY()}; }
void writeSkew(Node& node, Vec2 skew) {
    node.setSkewX(skew.x);
    node.setSkewY(skew.y);
}
Vec2 readRotation(const Node& node) { return {node.getRotationSkewX(), node.getRotationSkewY()}; }
void writeRotation(Node& node, Vec2 angles) {
    node.setRotationSkewX(angles.x);
    node.setRotationSkewY(angles.y);
}
uint8_t readOpacity(const Node& node) { return node.getOpacity(); }
void writeOpacity(Node& node, uint8_t opacity) { node.setOpacity(opacity); }
Color3B readColor(const Node& node) { return node.getColor(); }
void writeColor(Node& node, Color3B color) { node.setColor(color); }

Vec2 straightBetween(Vec2 from, Vec2 to, float t) { return lerp(from, to, t); }

// Works backwards from the goal, so t = 1 gives exactly `to`. From 350 to 10 the turn is 20: t = 0
// gives -10, the same direction as 350, t = 0.5 gives 0 and t = 1 gives 10.
Vec2 shortestTurnBetween(Vec2 from, Vec2 to, float t) {
    return {to.x - RotateTo::shortestTurn(from.x, to.x) * (1 - t),
            to.y - RotateTo::shortestTurn(from.y, to.y) * (1 - t)};
}

// Fractions are cut off, so 0 to 255 at t = 0.5 gives 127. The bounds matter for eased progress
// past 1: 200 to 250 at t = 1.2 is 260 and is held at 255, since converting an out-of-range float
// to uint8_t is undefined.
uint8_t byteBetween(uint8_t from, uint8_t to, float t) {
    const float v = float(from) + (float(to) - float(from)) * t;
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255) return 255;
    return uint8_t(v);
}

Color3B colorBetween(Color3B from, Color3B to, float t) {
    return {byteBetween(from.r, to.r, t), byteBetween(from.g, to.g, t), byteBetween(from.b, to.b, t)};
}

// ---- PartRunner

PartRunner::PartRunner(FiniteTimeAction* action)
    : action_(action), timeline_(dynamic_cast<TimelineAction*>(action)), length_(lengthOf(action)) {
    // The length was read once, above, so a later setDuration() on the action does not change the
    // part's place in its composite.
    action_->retain();
}

PartRunner::PartRunner(PartRunner&& o) noexcept
    : action_(o.action_), timeline_(o.timeline_), length_(o.length_), running_(o.running_),
      actedAtEnd_(o.actedAtEnd_) {
    // The reference moves along with the pointer, without a retain; the emptied source then
    // releases nothing in its destructor.
    o.action_ = nullptr;
}

PartRunner::~PartRunner() {
    if (action_) action_->release();
}

// Clearing actedAtEnd_ lets an instant act again in each round of a repeat.
void PartRunner::start(Node* target) {
    running_ = true;
    actedAtEnd_ = false;
    action_->startWithTarget(target);
}

// Moves the part to `local` seconds after its own start. A time within the tolerance of the end
// snaps to the end, so the action gets exactly 1 and not 0.9999. Composites are passed seconds,
// other actions a fraction: 0.25 s into a 0.5 s part is update(0.5). Instants are also run through
// update(), not step(), and actedAtEnd_ keeps them from acting twice.
void PartRunner::driveTo(double local) {
    if (!running_) return;
    if (local + kEps >= length_) {
        if (length_ == 0 && actedAtEnd_) return;  // an instant acts once
        actedAtEnd_ = true;
        local = length_;
    }
    if (timeline_) {
        timeline_->advanceTo(local < 0 ? 0 : local);
    } else if (local >= length_) {
        // Also the path of zero-length actions, so the division below never sees a zero length.
        action_->update(1);
    } else {
        action_->update(local > 0 ? float(local / length_) : 0.0f);
    }
}

// Driving to the end first means that a part skipped over in one long frame still reaches its
// final state. On a part that has already stopped both calls do nothing.
void PartRunner::finish() {
    driveTo(length_);
    stop();
}

void PartRunner::stop() {
    if (!running_) return;
    // Cleared before the call, so a part is stopped once per start however often its composite
    // asks.
    running_ = false;
    action_->stop();
}

}  // namespace detail

// ---- TimelineAction

void TimelineAction::setLength(double seconds) {
    // Times are compared with the double; duration_ is the rounded value that getDuration()
    // reports.
    length_ = seconds;
    duration_ = float(seconds);
}

// Passes on absolute seconds, not a fraction, so the time is not rounded through a float on its
// way to the parts.
void TimelineAction::step(float dt) {
    elapsed_ += dt;
    advanceTo(isDone() ? length_ : elapsed_);
}

void TimelineAction::update(float t) {
    // Used when another action, such as an ease, drives this one: t = 0.5 of a 3 s composite
    // advances to 1.5 s. An infinite length has no such position, and 0 times infinity would be
    // NaN, so the call is ignored.
    if (std::isfinite(length_)) advanceTo(t >= 1 ? length_ : double(t) * length_);
}

bool TimelineAction::isDone() const { return elapsed_ + kEps >= length_; }

// ---- MoveTo / MoveBy

MoveTo* MoveTo::create(float duration, Vec2 position) {
    if (!detail::isValidDuration(duration) || !finite(position)) return nullptr;
    return autoreleased(new MoveTo(duration, position));
}

MoveTo* MoveTo::clone() const { return autoreleased(new MoveTo(duration_, to_)); }

MoveBy::MoveBy(float duration, Vec2 delta) : delta_(delta) { initWithDuration(duration); }

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    if (!detail::isValidDuration(duration) || !finite(delta)) return nullptr;
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Equal values make the first update() see no outside movement.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since the last update moves this action's path with it.
    start_ += target_->getPosition() - previous_;
    // Example with moves by (100, 0) and (0, 50) running together from the origin. At t = 0.5 the
    // first sets (50, 0); the second sees that shift and sets (50, 25). At t = 1 the first finds a
    // shift of (0, 25), moves its start there and sets (100, 25), so neither undoes the other.
    previous_ = start_ + delta_ * t;
    target_->setPosition(previous_);
}

// Only the settings are copied; the start is read when the copy itself is started.
MoveBy* MoveBy::clone() const { return autoreleased(new MoveBy(duration_, delta_)); }
MoveBy* MoveBy::reverse() const { return autoreleased(new MoveBy(duration_, -delta_)); }

// ---- JumpBy / JumpTo

JumpBy::JumpBy(float duration, Vec2 delta, float height, unsigned jumps)
    : delta_(delta), height_(height), jumps_(jumps) {
    initWithDuration(duration);
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    if (!detail::isValidDuration(duration) || !finite(delta) || !finite(height)) return nullptr;
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Takes in outside movement as MoveBy does. previous_ must include the jump offset, or the
    // next update would mistake the jump itself for an outside shift.
    start_ += target_->getPosition() - previous_;
    previous_ = start_ + Vec2(delta_.x * t, delta_.y * t + jumpOffset(height_, jumps_, t));
    target_->setPosition(previous_);
}

JumpBy* JumpBy::clone() const {
    return autoreleased(new JumpBy(duration_, delta_, height_, jumps_));
}
// The height keeps its sign: the way back also jumps upwards.
JumpBy* JumpBy::reverse() const {
    return autoreleased(new JumpBy(duration_, -delta_, height_, jumps_));
}

JumpTo::JumpTo(float duration, Vec2 position, float height, unsigned jumps)
    : end_(position), height_(height), jumps_(jumps) {
    initWithDuration(duration);
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, unsigned jumps) {
    if (!detail::isValidDuration(duration) || !finite(position) || !finite(height)) return nullptr;
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpTo::update(float t) {
    if (!target_) return;
    // Computed from fixed end points, so unlike JumpBy it overwrites whatever else moved the node.
    // At t = 1 the interpolation is exact and the jump offset is 0, which puts the node on end_.
    const Vec2 p = lerp(start_, end_, t);
    target_->setPosition(p.x, p.y + jumpOffset(height_, jumps_, t));
}

JumpTo* JumpTo::clone() const {
    return autoreleased(new JumpTo(duration_, end_, height_, jumps_));
}

// ---- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    if (!detail::isValidDuration(duration) || !finite(sx) || !finite(sy)) return nullptr;
    return autoreleased(new ScaleTo(duration, Vec2(sx, sy)));
}

ScaleTo* ScaleTo::clone() const { return autoreleased(new ScaleTo(duration_, to_)); }

// The factors stand in as the goal only until startWithTarget() replaces to_ with the real one.
ScaleBy::ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, Vec2(fx, fy)), factorX_(fx), factorY_(fy) {}

ScaleBy* ScaleBy::create(float duration, float fx, float fy) {
    if (!detail::isValidDuration(duration) || !finite(fx) || !finite(fy)) return nullptr;
    return autoreleased(new ScaleBy(duration, fx, fy));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The goal depends on from_, so it is worked out after the base start: a scale of 2 with
    // factor 1.5 heads for 3.
    to_ = Vec2(from_.x * factorX_, from_.y * factorY_);
}

ScaleBy* ScaleBy::clone() const {
    // Copies the factors and not to_, which after a start holds an absolute scale.
    return autoreleased(new ScaleBy(duration_, factorX_, factorY_));
}

ScaleBy* ScaleBy::reverse() const {
    // A scale multiplied by 0 cannot be brought back, so there is no reverse; a factor of 2
    // reverses to 0.5.
    if (factorX_ == 0 || factorY_ == 0) return nullptr;
    return autoreleased(new ScaleBy(duration_, 1 / factorX_, 1 / factorY_));
}

// ---- RotateTo / RotateBy

float RotateTo::shortestTurn(float from, float to) {
    // The result lies in (-180, 180]. From 350 to 10 fmod gives -340, which becomes 20. A half
    // turn is always positive: -180 also becomes 180.
    float turn = std::fmod(to - from, 360.0f);  // (-360, 360)
    if (turn > 180) turn -= 360;
    else if (turn <= -180) turn += 360;
    return turn;
}

RotateTo* RotateTo::create(float duration, float ax, float ay) {
    if (!detail::isValidDuration(duration) || !finite(ax) || !finite(ay)) return nullptr;
    return autoreleased(new RotateTo(duration, Vec2(ax, ay)));
}

RotateTo* RotateTo::clone() const { return autoreleased(new RotateTo(duration_, to_)); }

RotateBy::RotateBy(float duration, float ax, float ay) : deltaX_(ax), deltaY_(ay) {
    initWithDuration(duration);
}

RotateBy* RotateBy::create(float duration, float ax, float ay) {
    if (!detail::isValidDuration(duration) || !finite(ax) || !finite(ay)) return nullptr;
    return autoreleased(new RotateBy(duration, ax, ay));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!target_) return;
    // The angle is not reduced, so a delta of 720 makes two full turns. The start is fixed, unlike
    // in MoveBy: a rotation set by something else during the action is overwritten.
    target_->setRotationSkewX(startX_ + deltaX_ * t);
    target_->setRotationSkewY(startY_ + deltaY_ * t);
}

RotateBy* RotateBy::clone() const {
    return autoreleased(new RotateBy(duration_, deltaX_, deltaY_));
}
RotateBy* RotateBy::reverse() const {
    return autoreleased(new RotateBy(duration_, -deltaX_, -deltaY_));
}

// ---- SkewTo

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    if (!detail::isValidDuration(duration) || !finite(sx) || !finite(sy)) return nullptr;
    return autoreleased(new SkewTo(duration, Vec2(sx, sy)));
}

SkewTo* SkewTo::clone() const { return autoreleased(new SkewTo(duration_, to_)); }

// ---- FadeTo / FadeIn / FadeOut / TintTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    if (!detail::isValidDuration(duration)) return nullptr;
    return autoreleased(new FadeTo(duration, opacity));
}

FadeTo* FadeTo::clone() const { return autoreleased(new FadeTo(duration_, to_)); }

FadeIn* FadeIn::create(float duration) {
    if (!detail::isValidDuration(duration)) return nullptr;
    return autoreleased(new FadeIn(duration));
}
FadeIn* FadeIn::clone() const { return autoreleased(new FadeIn(duration_)); }
// Goes through create(), so a duration made invalid by setDuration() gives nullptr here.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    if (!detail::isValidDuration(duration)) return nullptr;
    return autoreleased(new FadeOut(duration));
}
FadeOut* FadeOut::clone() const { return autoreleased(new FadeOut(duration_)); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, Color3B color) {
    if (!detail::isValidDuration(duration)) return nullptr;
    return autoreleased(new TintTo(duration, color));
}

TintTo* TintTo::clone() const { return autoreleased(new TintTo(duration_, to_)); }

// ---- DelayTime

DelayTime::DelayTime(float duration) { initWithDuration(duration); }

DelayTime* DelayTime::create(float duration) {
    if (!detail::isValidDuration(duration)) return nullptr;
    return autoreleased(new DelayTime(duration));
}

DelayTime* DelayTime::clone() const { return autoreleased(new DelayTime(duration_)); }

// ---- composites

namespace {

// Parts for a composite; empty if the list is empty or holds a null.
std::vector<detail::PartRunner> makeParts(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<detail::PartRunner> parts;
    // Checked before any part is built, because PartRunner's constructor dereferences its action.
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) return parts;
    parts.reserve(actions.size());
    for (FiniteTimeAction* a : actions) parts.emplace_back(a);
    return parts;
}

// Each part's clone, or each part's reverse in reverse order; empty if one has none.
std::vector<FiniteTimeAction*> cloneParts(const std::vector<detail::PartRunner>& parts) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& p : parts) out.push_back(p.action()->clone());
    return out;
}

std::vector<FiniteTimeAction*> reverseParts(const std::vector<detail::PartRunner>& parts) {
    std::vector<FiniteTimeAction*> out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        FiniteTimeAction* r = it->action()->reverse();
        // One part without a reverse leaves the whole composite without one. Empty is a clear
        // signal, as a composite has at least one part.
        if (!r) return {};
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Every composite holds its target for the length of an advance (`keep`): a part's call-back may
// remove the node from the scene, and the parts after it in the same frame still run on it.

Sequence::Sequence(std::vector<detail::PartRunner> parts) : parts_(std::move(parts)) {
    double end = 0;
    // Each entry is the end time of its part: lengths 1, 0 and 2 give 1, 1 and 3. An infinite part
    // makes its own end and all later ones infinite, so the sequence stays on it.
    for (const auto& p : parts_) ends_.push_back(end += p.length());
    initWithDuration(0);
    setLength(end);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto parts = makeParts(actions);
    if (parts.empty()) return nullptr;
    return autoreleased(new Sequence(std::move(parts)));
}

void Sequence::startWithTarget(Node* target) {
    TimelineAction::startWithTarget(target);
    current_ = 0;
    // Only the first part starts now. A later one starts when it is reached, so it reads the state
    // its predecessors left on the node. create() refuses an empty list, so parts_[0] exists.
    parts_[0].start(target);
}

void Sequence::advanceTo(double seconds) {
    if (!target_) return;
    RefPtr<Node> keep(target_);
    const double time = clampTime(seconds, length_);
    // With ends 1, 1 and 3, a single advance to 1.5 finishes the first part, starts and finishes
    // the instant, starts the third and drives it to 0.5. The last part is never finished here; it
    // is driven to its end and stopped by stop().
    while (current_ + 1 < parts_.size() && time + kEps >= ends_[current_]) {
        parts_[current_].finish();
        parts_[++current_].start(keep.get());
    }
    // If time runs backwards, as under an overshooting ease, the local time can be negative;
    // driveTo() then holds the part at its start, and earlier parts are not reopened.
    const double begin = current_ == 0 ? 0 : ends_[current_ - 1];
    parts_[current_].driveTo(time - begin);
}

void Sequence::stop() {
    // Parts before current_ are already finished and those after it have not started, so this is
    // the only one to stop.
    parts_[current_].stop();
    TimelineAction::stop();
}

Sequence* Sequence::clone() const { return create(cloneParts(parts_)); }

Sequence* Sequence::reverse() const {
    auto reversed = reverseParts(parts_);
    return reversed.empty() ? nullptr : create(reversed);
}

Spawn::Spawn(std::vector<detail::PartRunner> parts) : parts_(std::move(parts)) {
    double longest = 0;
    for (const auto& p : parts_) longest = std::max(longest, p.length());
    initWithDuration(0);
    setLength(longest);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto parts = makeParts(actions);
    if (parts.empty()) return nullptr;
    return autoreleased(new Spawn(std::move(parts)));
}

void Spawn::startWithTarget(Node* target) {
    TimelineAction::startWithTarget(target);
    for (auto& p : parts_) p.start(target);
}

void Spawn::advanceTo(double seconds) {
    if (!target_) return;
    RefPtr<Node> keep(target_);
    const double time = clampTime(seconds, length_);
    for (auto& p : parts_) {
        // A part shorter than the spawn is over at its own end, as if padded with a delay.
        const bool endsEarly = p.length() + kEps < length_;
        // With parts of 1 s and 3 s, an advance to 1.2 finishes the first and updates the second
        // with 0.4. Later frames call finish() again, which does nothing on a stopped part. Parts
        // as long as the spawn run until stop().
        if (endsEarly && time + kEps >= p.length()) p.finish();
        else p.driveTo(time);
    }
}

void Spawn::stop() {
    for (auto& p : parts_) p.stop();
    TimelineAction::stop();
}

Spawn* Spawn::clone() const { return create(cloneParts(parts_)); }

Spawn* Spawn::reverse() const {
    // Parts shorter than the spawn start late when played backwards.
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& p : parts_) {
        FiniteTimeAction* r = p.action()->reverse();
        if (!r) return nullptr;
        const double lead = length_ - p.length();
        // In a 3 s spawn a 1 s part gets a delay of 2 s in front, so that the reversed parts all
        // end together.
        if (lead > kEps) r = Sequence::create(DelayTime::create(float(lead)), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times) : inner_(action), times_(times) {
    initWithDuration(0);
    setLength(inner_.length() * times);
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action || times == 0) return nullptr;
    const double length = detail::lengthOf(action);
    // An endless action would never reach its second round. With a zero length the loop in
    // advanceTo() runs every remaining round in a single call, so a huge count is refused.
    if (!std::isfinite(length) || (length == 0 && times >= kForeverCount)) return nullptr;
    return autoreleased(new Repeat(action, times));
}

void Repeat::startWithTarget(Node* target) {
    TimelineAction::startWithTarget(target);
    repetition_ = 0;
    inner_.start(target);
}

void Repeat::advanceTo(double seconds) {
    if (!target_) return;
    RefPtr<Node> keep(target_);
    const double time = clampTime(seconds, length_);
    const double each = inner_.length();
    // Each round's end is a product and not a running sum, so rounding does not build up. With 3
    // rounds of 0.5 s, an advance to 1.2 finishes two rounds and drives the third to 0.2. The last
    // round is not restarted: at 1.5 it is driven to its end.
    while (repetition_ + 1 < times_ && time + kEps >= (repetition_ + 1.0) * each) {
        inner_.finish();
        ++repetition_;
        inner_.start(keep.get());
    }
    inner_.driveTo(time - repetition_ * each);
}

void Repeat::stop() {
    inner_.stop();
    TimelineAction::stop();
}

Repeat* Repeat::clone() const { return create(inner_.action()->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_.action()->reverse();
    return r ? create(r, times_) : nullptr;
}

RepeatForever::RepeatForever(FiniteTimeAction* action) : inner_(action) {
    initWithDuration(0);
    // Makes isDone() false at every finite time and turns update() into a no-op, so this action
    // advances only by seconds.
    setLength(std::numeric_limits<double>::infinity());
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action || !std::isfinite(detail::lengthOf(action))) return nullptr;
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    TimelineAction::startWithTarget(target);
    cycleStart_ = 0;
    // Below any time advanceTo() can use, so an instant cycle also acts on an advance to 0.
    // Repeating the same time later does not act again.
    lastTime_ = -1;
    inner_.start(target);
}

void RepeatForever::advanceTo(double seconds) {
    if (!target_) return;
    RefPtr<Node> keep(target_);
    const double time = seconds > 0 ? seconds : 0;
    const double each = inner_.length();
    if (each == 0) {
        // An instant cycle: once per frame, not endlessly within one.
        if (time > lastTime_) {
            inner_.finish();
            inner_.start(keep.get());
        }
    } else {
        // A long frame can cover several cycles: with 0.5 s each, an advance from 0 to 1.2
        // finishes two, moves cycleStart_ to 1.0 and drives the new one to 0.2.
        while (time + kEps >= cycleStart_ + each) {
            inner_.finish();
            cycleStart_ += each;
            inner_.start(keep.get());
        }
        inner_.driveTo(time - cycleStart_);
    }
    lastTime_ = time;
}

void RepeatForever::stop() {
    inner_.stop();
    TimelineAction::stop();
}

RepeatForever* RepeatForever::clone() const { return create(inner_.action()->clone()); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = inner_.action()->reverse();
    // nullptr when the repeated action has no reverse.
    return r ? create(r) : nullptr;
}

}  // namespace engine
