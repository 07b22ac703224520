#pragma once
// Short builders for actions, so scene code reads like a description of what happens:
//
//   using namespace engine::act;
//   node->runAction(seq(delay(d), scaleTo(0.12f, 1),
//                       forever(seq(scaleTo(1, {1, 0.97f}), scaleTo(1, {1, 1})))));
//
// Each returns the autoreleased action of the concrete type (or nullptr where the action's
// create() would), so builders nest freely; a composite given a nullptr part is itself nullptr.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "action/ActionEase.h"
#include "action/ActionInstants.h"
#include "action/ActionIntervals.h"
#include "action/Animation.h"
#include "action/ProgressTo.h"

namespace engine::act {

// A per-axis pair: scaleTo(1, {1, 0.97f}).
struct XY {
    // Has to stay an aggregate: the braces in scaleTo(1, {1, 0.97f}) fill x and then y, and since
    // two values cannot form a float, they pick the XY overload.
    float x, y;
};

// ---- composites
template <class... A>
Sequence* seq(A*... actions) {
    // The parts keep their written order, but C++ leaves open which argument is evaluated first,
    // so one builder expression must not rely on side effects of another. A bare nullptr does not
    // compile, because A* cannot be deduced from it.
    return Sequence::create(std::vector<FiniteTimeAction*>{actions...});
}
// Actions keep state of their run (ProgressTo, for one, overwrites its start value), so give each
// place in a composite its own action or a clone(), not the same pointer twice.
template <class... A>
Spawn* spawn(A*... actions) {
    return Spawn::create(std::vector<FiniteTimeAction*>{actions...});
}
inline Repeat* repeat(FiniteTimeAction* action, unsigned times) { return Repeat::create(action, times); }
inline RepeatForever* forever(FiniteTimeAction* action) { return RepeatForever::create(action); }

// ---- intervals
inline MoveTo* moveTo(float d, Vec2 p) { return MoveTo::create(d, p); }
inline MoveBy* moveBy(float d, Vec2 delta) { return MoveBy::create(d, delta); }
inline ScaleTo* scaleTo(float d, float s) { return ScaleTo::create(d, s); }
inline ScaleTo* scaleTo(float d, XY s) { return ScaleTo::create(d, s.x, s.y); }
inline ScaleBy* scaleBy(float d, float f) { return ScaleBy::create(d, f); }
inline ScaleBy* scaleBy(float d, XY f) { return ScaleBy::create(d, f.x, f.y); }
inline RotateTo* rotateTo(float d, float degrees) { return RotateTo::create(d, degrees); }
inline RotateBy* rotateBy(float d, float degrees) { return RotateBy::create(d, degrees); }
inline SkewTo* skewTo(float d, float sx, float sy) { return SkewTo::create(d, sx, sy); }
inline JumpTo* jumpTo(float d, Vec2 p, float height, unsigned jumps) { return JumpTo::create(d, p, height, jumps); }
inline JumpBy* jumpBy(float d, Vec2 delta, float height, unsigned jumps) {
    return JumpBy::create(d, delta, height, jumps);
}
// The value is cut to 8 bits before create() sees it: 300 would arrive as 44, so callers keep to 0
// to 255.
inline FadeTo* fadeTo(float d, uint8_t opacity) { return FadeTo::create(d, opacity); }
inline FadeIn* fadeIn(float d) { return FadeIn::create(d); }
inline FadeOut* fadeOut(float d) { return FadeOut::create(d); }
inline TintTo* tintTo(float d, Color3B c) { return TintTo::create(d, c); }
inline DelayTime* delay(float d) { return DelayTime::create(d); }

// ---- instants
inline CallFunc* call(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }
// The function is moved along, so its captures are not copied here. A captured raw pointer is not
// kept alive by it and must still be valid when the action runs.
inline CallFuncN* callN(std::function<void(Node*)> fn) { return CallFuncN::create(std::move(fn)); }
inline Show* show() { return Show::create(); }
inline Hide* hide() { return Hide::create(); }
inline ToggleVisibility* toggleVisibility() { return ToggleVisibility::create(); }
inline Place* place(Vec2 p) { return Place::create(p); }
inline FlipX* flipX(bool flipped) { return FlipX::create(flipped); }
inline FlipY* flipY(bool flipped) { return FlipY::create(flipped); }
inline RemoveSelf* removeSelf(bool cleanup = true) { return RemoveSelf::create(cleanup); }

// ---- frames and progress
inline Animate* animate(Animation* animation) { return Animate::create(animation); }
inline Animate* animate(std::vector<std::string> frames, float delayPerFrame, unsigned loops = 1) {
    // No check is needed between the two calls: a bad delay or 0 loops gives a null Animation,
    // which Animate::create turns into nullptr, as it does an empty list. Three frames at 0.1 with
    // 2 loops last 0.6 seconds. The Animate retains the Animation, so the caller need not hold it.
    return Animate::create(Animation::create(std::move(frames), delayPerFrame, loops));
}
// The start value is read from the node when the action starts, so in a seq it continues from
// where earlier steps left the percentage. Its reverse() gives nullptr, while a progressFromTo can
// be reversed.
inline ProgressTo* progressTo(float d, float percentage) { return ProgressTo::create(d, percentage); }
inline ProgressFromTo* progressFromTo(float d, float from, float to) { return ProgressFromTo::create(d, from, to); }

// ---- eases
// ease(EaseCurve::BackOut, a); a rate curve takes its rate: ease(EaseCurve::RateIn, a, 2); an
// elastic one its period, 0.3 when left out.
using engine::EaseCurve;
inline ActionEase* ease(EaseCurve curve, ActionInterval* a) { return ActionEase::create(curve, a); }
inline ActionEase* ease(EaseCurve curve, ActionInterval* a, float param) {
    return ActionEase::create(curve, a, param);
}

}  // namespace engine::act
