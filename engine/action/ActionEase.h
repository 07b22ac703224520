#pragma once
// Eases: an ease wraps an interval action, lasts as long and maps its progress through a curve.
// Starting and stopping the ease starts and stops the action inside it. Every curve gives 0 at 0
// and 1 at 1 exactly; between them some overshoot (back, elastic).
//
//   using namespace engine::act;  // the builders of action/Builders.h; ease() is ActionEase::create()
//   node->runAction(ease(EaseCurve::BackOut, scaleTo(0.3f, 1)));       // pops past 1, then settles
//   node->runAction(ease(EaseCurve::RateIn, moveTo(1, {100, 0}), 2));  // t^2: starts slow
//   node->runAction(ease(EaseCurve::ElasticOut, moveBy(1, {0, 40})));  // the default period, 0.3
//
// reverse() eases the reversed action with the mirrored curve (an "in" becomes an "out").
#include "action/Action.h"

namespace engine {

enum class EaseCurve {
    RateIn, RateOut, RateInOut,  // t^rate, t^(1/rate), and the two halves joined
    SineIn, SineOut, SineInOut,
    BackIn, BackOut, BackInOut,  // overshoot 1.70158
    ElasticIn, ElasticOut, ElasticInOut,
    BounceIn, BounceOut, BounceInOut,
    ExponentialIn, ExponentialOut, ExponentialInOut,
    QuadraticIn, QuadraticOut, QuadraticInOut,
    CubicIn, CubicOut, CubicInOut,
};

// The curve's value at t (clamped to 0..1). `param` is the rate of the rate curves and the
// period of the elastic ones; the other curves ignore it.
float easeValue(EaseCurve curve, float t, float param);
// The curve that plays this one backwards: in and out swap; in-out curves stay.
EaseCurve mirroredCurve(EaseCurve curve);
// Whether a curve takes a rate, or a period.
constexpr bool usesRate(EaseCurve c) {
    return c == EaseCurve::RateIn || c == EaseCurve::RateOut || c == EaseCurve::RateInOut;
}
constexpr bool usesPeriod(EaseCurve c) {
    return c == EaseCurve::ElasticIn || c == EaseCurve::ElasticOut || c == EaseCurve::ElasticInOut;
}

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    // An ease of any curve. `param` is the rate of the rate curves and the period of the elastic
    // ones (kDefaultElasticPeriod when left out); the other curves ignore it. nullptr for a null
    // or never-ending action, an unknown curve, or a rate or period that is not a positive finite
    // number (a rate curve needs its rate).
    static ActionEase* create(EaseCurve curve, ActionInterval* inner);
    static ActionEase* create(EaseCurve curve, ActionInterval* inner, float param);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override;
    ActionEase* reverse() const override;

    ActionInterval* getInnerAction() const { return inner_; }
    EaseCurve getCurve() const { return curve_; }
    float getParam() const { return param_; }

    static constexpr float kDefaultElasticPeriod = 0.3f;

protected:
    ActionEase(EaseCurve curve, ActionInterval* inner, float param);  // retains inner

    EaseCurve curve_;
    ActionInterval* inner_;  // retained
    float param_;
};

}  // namespace engine
