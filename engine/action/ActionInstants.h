#pragma once
// The instant actions: each acts once, on its first step (or at its moment inside a sequence).
// create(...) returns an autoreleased object; reverse() returns the opposite action where there
// is one (Show and Hide, the flips) and a copy otherwise.
#include <functional>

#include "action/Action.h"
#include "base/Math.h"

namespace engine {

// What a node that can be mirrored offers; the flip actions act only on such nodes.
class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool) = 0;
    virtual void setFlippedY(bool) = 0;
    virtual bool isFlippedX() const = 0;
    virtual bool isFlippedY() const = 0;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;  // a Hide

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a Show

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }

protected:
    ToggleVisibility() = default;
};

class Place : public ActionInstant {
public:
    // nullptr for a non-finite position.
    static Place* create(Vec2 position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override { return clone(); }

protected:
    explicit Place(Vec2 position) : position_(position) {}
    Vec2 position_;
};

// Sets the horizontal flip of a Flippable target; other nodes are left alone.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;  // the opposite flip

protected:
    explicit FlipX(bool flipped) : flipped_(flipped) {}
    bool flipped_;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

protected:
    explicit FlipY(bool flipped) : flipped_(flipped) {}
    bool flipped_;
};

// Calls a function. An empty function makes no action (nullptr).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

// Removes the target from its parent, by default with cleanup (its actions and schedules are
// dropped). The node may die here; a composite running this keeps it alive until its own step
// is over, and nothing touches it after that.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override { return clone(); }

protected:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

}  // namespace engine
