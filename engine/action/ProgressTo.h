#pragma once
// Animates a percentage (0 to 100) on a node that shows one, such as a progress bar.
#include "action/Action.h"

namespace engine {

// What a node with a percentage offers; the progress actions act only on such nodes.
class PercentageDisplay {
public:
    virtual ~PercentageDisplay() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float) = 0;
};

// From a given percentage to another.
class ProgressFromTo : public ActionInterval {
public:
    // nullptr for a bad duration or a non-finite percentage.
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;  // the two percentages swapped

protected:
    ProgressFromTo(float duration, float from, float to);
    float from_, to_;
    PercentageDisplay* display_ = nullptr;
};

// From the node's percentage at start to the given one.
class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float toPercentage);
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override;
    ProgressFromTo* reverse() const override { return nullptr; }

protected:
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
};

}  // namespace engine
