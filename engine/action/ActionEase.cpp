/*
 * Wraps an interval action and bends its progress through an easing curve. The ease keeps the
 * clock: ActionInterval::step() turns elapsed time into a fraction, update() maps it with
 * easeValue(), and the inner action receives the result through its own update(), so the inner
 * step() and elapsed time play no part. Both create() overloads end in the same validity check and
 * return nullptr when it fails. Start and stop are passed on to the inner action, which has to be
 * started before it is updated.
 */
#include "action/ActionEase.h"

#include <cmath>

#include "action/ActionIntervals.h"

namespace engine {

namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootInOut = kBackOvershoot * 1.525f;

// Four parabolas of equal steepness, each shifted to its own low point (0, 0.75, 0.9375,
// 0.984375). They meet at exactly 1: at t = 1/2.75 the first gives 7.5625 / 2.75^2 = 1, and the
// second gives 0.25 + 0.75 there. Changing one constant alone breaks a join.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Negative while t < s / (s + 1), about 0.63 for s = 1.70158: that is the pull back before the
// move.
float backIn(float t, float s) { return t * t * ((s + 1) * t - s); }

// The decaying oscillation of the elastic curves, for u = t - 1 (in) or u = t (out).
float elasticWave(float u, float period) {
    // The quarter-period shift makes this -1 at u = 0, so ElasticIn reaches 1 at t = 1, ElasticOut
    // leaves from 0, and both halves of ElasticInOut meet at 0.5.
    return std::sin((u - period / 4) * 2 * kPiF / period);
}

float curveValue(EaseCurve c, float t, float p) {
    switch (c) {
    case EaseCurve::RateIn: return std::pow(t, p);
    case EaseCurve::RateOut: return std::pow(t, 1 / p);
    case EaseCurve::RateInOut: {
        const float u = 2 * t;
        return u < 1 ? 0.5f * std::pow(u, p) : 1 - 0.5f * std::pow(2 - u, p);
    }
    case EaseCurve::SineIn: return 1 - std::cos(t * kPiF / 2);
    case EaseCurve::SineOut: return std::sin(t * kPiF / 2);
    case EaseCurve::SineInOut: return -0.5f * (std::cos(kPiF * t) - 1);
    case EaseCurve::BackIn: return backIn(t, kBackOvershoot);
    case EaseCurve::BackOut: return 1 - backIn(1 - t, kBackOvershoot);
    case EaseCurve::BackInOut: {
        const float u = 2 * t;
        return u < 1 ? 0.5f * backIn(u, kBackOvershootInOut)
                     : 1 - 0.5f * backIn(2 - u, kBackOvershootInOut);
    }
    case EaseCurve::ElasticIn: return -std::exp2(10 * (t - 1)) * elasticWave(t - 1, p);
    case EaseCurve::ElasticOut: return std::exp2(-10 * t) * elasticWave(t, p) + 1;
    case EaseCurve::ElasticInOut: {
        const float u = 2 * t - 1;
        return u < 0 ? -0.5f * std::exp2(10 * u) * elasticWave(u, p)
                     : 0.5f * std::exp2(-10 * u) * elasticWave(u, p) + 1;
    }
    case EaseCurve::BounceIn: return 1 - bounceOut(1 - t);
    case EaseCurve::BounceOut: return bounceOut(t);
    case EaseCurve::BounceInOut:
        return t < 0.5f ? 0.5f * (1 - bounceOut(1 - 2 * t)) : 0.5f * bounceOut(2 * t - 1) + 0.5f;
    // At t = 0 the formula leaves 2^-10, about 0.001; the exact 0 comes from easeValue().
    case EaseCurve::ExponentialIn: return std::exp2(10 * (t - 1));
    case EaseCurve::ExponentialOut: return 1 - std::exp2(-10 * t);
    case EaseCurve::ExponentialInOut:
        return t < 0.5f ? 0.5f * std::exp2(10 * (2 * t - 1)) : 1 - 0.5f * std::exp2(-10 * (2 * t - 1));
    case EaseCurve::QuadraticIn: return t * t;
    case EaseCurve::QuadraticOut: return 1 - (1 - t) * (1 - t);
    case EaseCurve::QuadraticInOut: {
        if (t < 0.5f) return 2 * t * t;
        const float u = 2 - 2 * t;
        return 1 - u * u / 2;
    }
    case EaseCurve::CubicIn: return t * t * t;
    case EaseCurve::CubicOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case EaseCurve::CubicInOut: {
        if (t < 0.5f) return 4 * t * t * t;
        const float u = 2 - 2 * t;
        return 1 - u * u * u / 2;
    }
    }
    // Reached for a value outside the enum, which easeValue() does not reject: the progress stays
    // linear.
    return t;
}

// Relies on CubicInOut being the last enumerator. A negative value turns into a huge size_t and
// fails too.
bool isKnown(EaseCurve c) { return size_t(c) <= size_t(EaseCurve::CubicInOut); }

bool isValidEase(EaseCurve curve, ActionInterval* inner, float param) {
    // The null test must precede lengthOf(), which dereferences the action. An infinite length has
    // no fraction to ease.
    if (!isKnown(curve) || !inner || !std::isfinite(detail::lengthOf(inner))) return false;
    if (usesRate(curve) || usesPeriod(curve)) return std::isfinite(param) && param > 0;
    return true;
}

}  // namespace

float easeValue(EaseCurve curve, float t, float param) {
    // The ends are exact whatever rounding the formulas leave; progress outside 0..1 (an ease
    // of an ease) is held at the ends, where some formulas are not defined.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return curveValue(curve, t, param);
}

EaseCurve mirroredCurve(EaseCurve c) {
    // Curves come in threes: in, out, in-out.
    const int i = int(c);
    // For example SineOut is 4, 4 % 3 = 1, so it maps to 3, SineIn. A new curve must be added as a
    // whole in, out, in-out triple.
    switch (i % 3) {
    case 0: return EaseCurve(i + 1);
    case 1: return EaseCurve(i - 1);
    default: return c;
    }
}

ActionEase::ActionEase(EaseCurve curve, ActionInterval* inner, float param)
    : curve_(curve), inner_(inner), param_(param) {
    inner_->retain();
    initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() { inner_->release(); }

ActionEase* ActionEase::create(EaseCurve curve, ActionInterval* inner, float param) {
    if (!isValidEase(curve, inner, param)) return nullptr;
    return autoreleased(new ActionEase(curve, inner, param));
}

ActionEase* ActionEase::create(EaseCurve curve, ActionInterval* inner) {
    // A rate curve gets 0 here, which the check refuses, so the result is nullptr.
    return create(curve, inner, usesPeriod(curve) ? kDefaultElasticPeriod : 0);
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Back and elastic curves can pass values below 0 or above 1, so the inner update() has to cope
// with them.
void ActionEase::update(float t) { inner_->update(easeValue(curve_, t, param_)); }

ActionEase* ActionEase::clone() const { return create(curve_, inner_->clone(), param_); }

ActionEase* ActionEase::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(mirroredCurve(curve_), r, param_) : nullptr;
}

}  // namespace engine
