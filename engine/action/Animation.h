#pragma once
// Frame animation: an Animation is the data (image files shown one after another, seconds per
// frame, loops), Animate the action that plays it on a node that can show frames.
#include <string>
#include <vector>

#include "action/ActionIntervals.h"
#include "base/Ref.h"

namespace engine {

// What a node that can show an animation frame offers; Animate acts only on such nodes.
class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    virtual void showAnimationFrame(const std::string& file) = 0;
    virtual std::string currentFrameFile() const = 0;
};

class Animation : public Ref {
public:
    // nullptr for a negative or non-finite delay or 0 loops. Frames may be added later.
    static Animation* create(std::vector<std::string> frames, float delayPerUnit, unsigned loops = 1);
    Animation* clone() const;

    void addFrame(std::string file) { frames_.push_back(std::move(file)); }
    const std::vector<std::string>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    // Frames x delay x loops, in seconds.
    double getDuration() const { return double(frames_.size()) * delayPerUnit_ * loops_; }
    // Whether the node shows again the frame it had before, once the animation is over.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

protected:
    Animation(std::vector<std::string> frames, float delayPerUnit, unsigned loops)
        : frames_(std::move(frames)), delayPerUnit_(delayPerUnit), loops_(loops) {}

    std::vector<std::string> frames_;
    float delayPerUnit_;
    unsigned loops_;
    bool restoreOriginalFrame_ = false;
};

// Plays an animation: at each update the frame due at that time is shown, only when it differs
// from the one shown last. On stop, with restoreOriginalFrame set, the node shows the frame it
// had when the animation started. The animation is shared, not copied (clone() copies it); the
// action's duration is the animation's when the action is made.
class Animate : public TimelineAction {
public:
    // nullptr for a null animation or one without frames.
    static Animate* create(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_; }

protected:
    explicit Animate(Animation* animation);  // retains the animation

    Animation* animation_;
    FrameDisplay* display_ = nullptr;
    std::string originalFrame_;
    size_t shown_ = kNone;  // index of the frame shown last
    static constexpr size_t kNone = size_t(-1);
};

}  // namespace engine
