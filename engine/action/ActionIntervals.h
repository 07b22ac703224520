#pragma once
// The timed actions: transform, opacity and colour changes over a duration, the delay, and the
// composites that run other actions one after another (Sequence), together (Spawn) or again
// (Repeat, RepeatForever).
//
// Every action is made by a static create(...) that returns an autoreleased object, or nullptr
// when an argument makes no sense (a negative or non-finite duration, a missing part). reverse()
// returns the action that plays this one backwards, or nullptr for an absolute action ("to" a
// value), which has no reverse without knowing where it will start.
//
// Composites pass the stop rule on: a part is started (startWithTarget) exactly when it begins
// and stopped (stop) exactly when it is over, after a final update(1). The last part of a
// sequence and the parts that end with a spawn are stopped when the composite itself is stopped,
// which the action manager does when it completes. Removing an action stops nothing.
#include <cstdint>
#include <vector>

#include "action/Action.h"
#include "base/Color.h"
#include "base/Math.h"

namespace engine {

namespace detail {

// A duration an action accepts: finite and not negative.
bool isValidDuration(float seconds);

}  // namespace detail

// An interval action that runs on its own timeline: it is driven by the seconds since it started
// (advanceTo) rather than by normalised progress. Composites hand their parts exact local times
// in double precision this way, so part boundaries fall on the same frame however deep the
// nesting, and they can hold a part that never ends (its length is infinite).
class TimelineAction : public ActionInterval {
public:
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    // The exact length in seconds; getDuration() holds the same in single precision.
    double getLength() const { return length_; }
    // Brings the action to `seconds` after its start (0 to its length).
    virtual void advanceTo(double seconds) = 0;

protected:
    void setLength(double seconds);
    double length_ = 0;
};

namespace detail {

// One part of a composite: starts it, drives it by local time and stops it, so that every
// composite follows the same stop rule. A part of length 0 acts once per start.
class PartRunner {
public:
    explicit PartRunner(FiniteTimeAction* action);  // retains
    PartRunner(PartRunner&& other) noexcept;
    PartRunner(const PartRunner&) = delete;
    PartRunner& operator=(const PartRunner&) = delete;
    PartRunner& operator=(PartRunner&&) = delete;
    ~PartRunner();

    FiniteTimeAction* action() const { return action_; }
    double length() const { return length_; }
    bool isRunning() const { return running_; }

    void start(Node* target);
    // Seconds since the part started; within the tolerance of its end it lands exactly on it.
    void driveTo(double local);
    // The part is over: its final update, then stop.
    void finish();
    // Stops the part if it is running (its final update already given).
    void stop();

private:
    FiniteTimeAction* action_;
    TimelineAction* timeline_;  // action_ when it runs on a timeline, else null
    double length_;
    bool running_ = false;
    bool actedAtEnd_ = false;  // a part of length 0 has had its update(1)
};

// The length of an action in seconds: exact for timeline actions, never negative.
double lengthOf(const FiniteTimeAction* action);

}  // namespace detail

// ---- the "to" family
// A "to" action takes one property of its target from the value it has at start to a given
// value; it has no reverse, since where it will start is known only when it starts. PropertyTo
// is all of them: the property's read, its write, and what lies between two of its values at
// progress t (exactly `to` at t = 1; eased progress may lie outside 0..1) are its parameters.
// The named actions below (MoveTo, ScaleTo, RotateTo, SkewTo, FadeTo, TintTo) are thin
// subclasses that only add their create(...) and clone().
template <class V, V (*Read)(const Node&), void (*Write)(Node&, V), V (*Between)(V from, V to, float t)>
class PropertyTo : public ActionInterval {
public:
    using Value = V;

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        from_ = Read(*target);
    }
    void update(float t) override {
        if (target_) Write(*target_, Between(from_, to_, t));
    }
    ActionInterval* reverse() const override { return nullptr; }

protected:
    PropertyTo(float duration, Value to) : to_(to) { initWithDuration(duration); }
    Value to_;
    Value from_{};
};

namespace detail {

// The properties of the "to" family. Scale, skew and rotation are (x, y) pairs: the two axes,
// or the two rotation skews; angles in degrees, clockwise.
Vec2 readPosition(const Node& node);
void writePosition(Node& node, Vec2 position);
Vec2 readScale(const Node& node);
void writeScale(Node& node, Vec2 scale);
Vec2 readSkew(const Node& node);
void writeSkew(Node& node, Vec2 skew);
Vec2 readRotation(const Node& node);
void writeRotation(Node& node, Vec2 angles);
uint8_t readOpacity(const Node& node);
void writeOpacity(Node& node, uint8_t opacity);
Color3B readColor(const Node& node);
void writeColor(Node& node, Color3B color);

// Straight, per axis: exact at both ends, extrapolated outside 0..1.
Vec2 straightBetween(Vec2 from, Vec2 to, float t);
// Each angle the shortest way round: the turn from `from` normalised into (-180, 180] and
// counted back from `to`, so it ends exactly on `to` and starts on an angle equal to `from` up
// to whole turns.
Vec2 shortestTurnBetween(Vec2 from, Vec2 to, float t);
// Opacity and colour channels are bytes: a value between two states is the interpolation
// clamped to 0..255 and truncated (not rounded), so a fade from 255 to 0 shows 127 halfway and
// every state is reached exactly at the end.
uint8_t byteBetween(uint8_t from, uint8_t to, float t);
Color3B colorBetween(Color3B from, Color3B to, float t);

}  // namespace detail

// ---- movement

class MoveTo : public PropertyTo<Vec2, detail::readPosition, detail::writePosition, detail::straightBetween> {
public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo* clone() const override;

protected:
    using PropertyTo::PropertyTo;
};

// Moves by an offset, additively: each update applies the change since the previous one to the
// node's current position, so two MoveBy on one node add up and something else moving the node
// meanwhile is kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    MoveBy(float duration, Vec2 delta);
    Vec2 delta_;
    Vec2 start_, previous_;
};

// Jumps: y offset = height * 4 * f * (1 - f) with f = fmod(t * jumps, 1), on top of a straight
// move. JumpBy is additive like MoveBy; JumpTo lands exactly on its position.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    JumpBy(float duration, Vec2 delta, float height, unsigned jumps);
    Vec2 delta_;
    float height_;
    unsigned jumps_;
    Vec2 start_, previous_;
};

class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, Vec2 position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    JumpTo(float duration, Vec2 position, float height, unsigned jumps);
    Vec2 end_;
    float height_;
    unsigned jumps_;
    Vec2 start_;
};

// ---- scale, rotation, skew

class ScaleTo : public PropertyTo<Vec2, detail::readScale, detail::writeScale, detail::straightBetween> {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;

protected:
    using PropertyTo::PropertyTo;
};

// Multiplies the scale at start by a factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    // The reciprocal factors; nullptr when a factor is 0.
    ScaleBy* reverse() const override;

protected:
    ScaleBy(float duration, float factorX, float factorY);
    float factorX_, factorY_;
};

// Rotates (degrees, clockwise) the shortest way round: the difference from the angle at start is
// normalised into (-180, 180], and the node ends exactly on the given angle.
class RotateTo : public PropertyTo<Vec2, detail::readRotation, detail::writeRotation, detail::shortestTurnBetween> {
public:
    static RotateTo* create(float duration, float angle) { return create(duration, angle, angle); }
    // Separate angles for the two rotation skews.
    static RotateTo* create(float duration, float angleX, float angleY);
    RotateTo* clone() const override;

    // `to - from` normalised into (-180, 180].
    static float shortestTurn(float from, float to);

protected:
    using PropertyTo::PropertyTo;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle) { return create(duration, angle, angle); }
    static RotateBy* create(float duration, float angleX, float angleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    RotateBy(float duration, float angleX, float angleY);
    float deltaX_, deltaY_;
    float startX_ = 0, startY_ = 0;
};

class SkewTo : public PropertyTo<Vec2, detail::readSkew, detail::writeSkew, detail::straightBetween> {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;

protected:
    using PropertyTo::PropertyTo;
};

// ---- opacity and colour (bytes: see detail::byteBetween)

class FadeTo : public PropertyTo<uint8_t, detail::readOpacity, detail::writeOpacity, detail::byteBetween> {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;

protected:
    using PropertyTo::PropertyTo;
};

// To 255 from the opacity at start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To 0 from the opacity at start.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// To a colour from the colour at start.
class TintTo : public PropertyTo<Color3B, detail::readColor, detail::writeColor, detail::colorBetween> {
public:
    static TintTo* create(float duration, Color3B color);
    TintTo* clone() const override;

protected:
    using PropertyTo::PropertyTo;
};

// ---- time

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }

protected:
    explicit DelayTime(float duration);
};

// ---- composites

// Runs its parts one after another, on its own clock: each part gets the progress computed from
// the sequence's elapsed time. A frame that passes over whole parts still starts, finishes and
// stops each of them, in order. Parts of length 0 act at their moment. Progress never goes back
// to a part already passed (an easing curve that dips back only holds the current part).
class Sequence : public TimelineAction {
public:
    // One or more parts; nullptr if the list is empty or holds a null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    Sequence* clone() const override;
    // The reversed parts in reverse order; nullptr if a part has no reverse.
    Sequence* reverse() const override;
    size_t getActionCount() const { return parts_.size(); }

protected:
    explicit Sequence(std::vector<detail::PartRunner> parts);
    std::vector<detail::PartRunner> parts_;
    std::vector<double> ends_;  // each part's end on the sequence's timeline
    size_t current_ = 0;
};

// Runs its parts together. The spawn lasts as long as its longest part; a shorter part is over
// (finished and stopped) at its own end, the others when the spawn stops.
class Spawn : public TimelineAction {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    explicit Spawn(std::vector<detail::PartRunner> parts);
    std::vector<detail::PartRunner> parts_;
};

// Runs an action `times` times: at the end of each repetition the action gets update(1) and
// stop(), and is started again for the next. A count of 4294967295 lasts for ever in practice.
class Repeat : public TimelineAction {
public:
    // nullptr for a null or never-ending action, a count of 0, or a for-ever count
    // (kForeverCount and up) of an action of length 0, which could never be played out.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    static constexpr unsigned kForeverCount = 0xFFFFFFFEu;

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    unsigned getTimes() const { return times_; }

protected:
    Repeat(FiniteTimeAction* action, unsigned times);
    detail::PartRunner inner_;
    unsigned times_;
    unsigned repetition_ = 0;  // the one in progress, from 0
};

// Repeats an action for ever; never done. Time left over when a cycle ends within a frame
// carries into the next cycle. An action of length 0 runs once per frame.
class RepeatForever : public TimelineAction {
public:
    // nullptr for a null or never-ending action.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.action(); }

protected:
    explicit RepeatForever(FiniteTimeAction* action);
    detail::PartRunner inner_;
    double cycleStart_ = 0;
    double lastTime_ = -1;  // the time of the previous advance, for the once-a-frame rule
};

}  // namespace engine
