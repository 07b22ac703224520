#pragma once
// The base of every action. An action runs on a target node: the manager starts it
// (startWithTarget), steps it every frame until it is done, then stops it (stop). Composite
// actions start and stop their parts as they pass through them, so stop() marks the moment a
// part is over; removing an action from a node does not call stop().
#include <cstdint>

#include "base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    // dt in seconds since the last step.
    virtual void step(float dt) = 0;
    // t is the normalised progress, 0 to 1.
    virtual void update(float) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the node owns its actions through the manager
    int tag_ = kInvalidTag;
};

// An action with a duration. An instant action has duration 0.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0;
};

// A timed action stepped by elapsed time: update() gets elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // Tolerance for comparing accumulated frame time with durations, so that 60 steps of 1/60 s
    // make exactly one second.
    static constexpr double kTimeEpsilon = 1e-6;

protected:
    double elapsed_ = 0;
};

// An action that acts once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

private:
    bool done_ = false;
};

}  // namespace engine
