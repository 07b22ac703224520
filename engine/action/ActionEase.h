#pragma once
// Eases: an ease wraps an interval action, lasts as long and maps its progress through a curve.
// Starting and stopping the ease starts and stops the action inside it. Every curve gives 0 at 0
// and 1 at 1 exactly; between them some overshoot (back, elastic).
//
//   engine::EaseBackOut::create(action)      engine::EaseIn::create(action, rate)
//   engine::EaseElasticOut::create(action)   engine::EaseElasticOut::create(action, period)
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
    // An ease of any curve; nullptr for a null or never-ending action, or a rate or period that
    // is not a positive finite number.
    static ActionEase* create(EaseCurve curve, ActionInterval* inner, float param = 0);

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
    static bool isValid(EaseCurve curve, ActionInterval* inner, float param);

    EaseCurve curve_;
    ActionInterval* inner_;  // retained
    float param_;
};

// One named ease per curve, so scene code can say EaseBackOut::create(a).
template <EaseCurve C>
class Ease final : public ActionEase {
public:
    static Ease* create(ActionInterval* inner)
        requires(!usesRate(C) && !usesPeriod(C))
    {
        return make(inner, 0);
    }
    static Ease* create(ActionInterval* inner, float rate)
        requires(usesRate(C))
    {
        return make(inner, rate);
    }
    static Ease* create(ActionInterval* inner, float period = kDefaultElasticPeriod)
        requires(usesPeriod(C))
    {
        return make(inner, period);
    }
    Ease* clone() const override { return make(inner_->clone(), param_); }

private:
    friend class ActionEase;
    Ease(ActionInterval* inner, float param) : ActionEase(C, inner, param) {}
    static Ease* make(ActionInterval* inner, float param) {
        if (!isValid(C, inner, param)) return nullptr;
        return autoreleased(new Ease(inner, param));
    }
};

using EaseIn = Ease<EaseCurve::RateIn>;
using EaseOut = Ease<EaseCurve::RateOut>;
using EaseInOut = Ease<EaseCurve::RateInOut>;
using EaseSineIn = Ease<EaseCurve::SineIn>;
using EaseSineOut = Ease<EaseCurve::SineOut>;
using EaseSineInOut = Ease<EaseCurve::SineInOut>;
using EaseBackIn = Ease<EaseCurve::BackIn>;
using EaseBackOut = Ease<EaseCurve::BackOut>;
using EaseBackInOut = Ease<EaseCurve::BackInOut>;
using EaseElasticIn = Ease<EaseCurve::ElasticIn>;
using EaseElasticOut = Ease<EaseCurve::ElasticOut>;
using EaseElasticInOut = Ease<EaseCurve::ElasticInOut>;
using EaseBounceIn = Ease<EaseCurve::BounceIn>;
using EaseBounceOut = Ease<EaseCurve::BounceOut>;
using EaseBounceInOut = Ease<EaseCurve::BounceInOut>;
using EaseExponentialIn = Ease<EaseCurve::ExponentialIn>;
using EaseExponentialOut = Ease<EaseCurve::ExponentialOut>;
using EaseExponentialInOut = Ease<EaseCurve::ExponentialInOut>;
using EaseQuadraticIn = Ease<EaseCurve::QuadraticIn>;
using EaseQuadraticOut = Ease<EaseCurve::QuadraticOut>;
using EaseQuadraticInOut = Ease<EaseCurve::QuadraticInOut>;
using EaseCubicIn = Ease<EaseCurve::CubicIn>;
using EaseCubicOut = Ease<EaseCurve::CubicOut>;
using EaseCubicInOut = Ease<EaseCurve::CubicInOut>;

}  // namespace engine
