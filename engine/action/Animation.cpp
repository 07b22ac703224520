/*
 * Turns elapsed seconds into a frame index and shows that image on nodes implementing
 * FrameDisplay. startWithTarget looks up the interface and notes the current image, advanceTo
 * changes the image as time passes, and stop can put the noted one back. On other nodes nothing is
 * shown.
 */
#include "action/Animation.h"

#include <algorithm>
#include <cmath>

#include "scene/Node.h"

namespace engine {

Animation* Animation::create(std::vector<std::string> frames, float delayPerUnit, unsigned loops) {
    if (!detail::isValidDuration(delayPerUnit) || loops == 0) return nullptr;
    return autoreleased(new Animation(std::move(frames), delayPerUnit, loops));
}

Animation* Animation::clone() const {
    Animation* copy = create(frames_, delayPerUnit_, loops_);
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

Animate::Animate(Animation* animation) : animation_(animation) {
    animation_->retain();
    initWithDuration(0);
    setLength(animation->getDuration());
}

Animate::~Animate() { animation_->release(); }

Animate* Animate::create(Animation* animation) {
    if (!animation || animation->getFrames().empty()) return nullptr;
    return autoreleased(new Animate(animation));
}

void Animate::startWithTarget(Node* target) {
    TimelineAction::startWithTarget(target);
    display_ = dynamic_cast<FrameDisplay*>(target);
    // Forgetting the last index lets a rerun show its first due frame even when the previous run
    // ended on it.
    shown_ = kNone;
    originalFrame_ = display_ ? display_->currentFrameFile() : std::string();
}

void Animate::advanceTo(double seconds) {
    const auto& frames = animation_->getFrames();
    if (!display_ || frames.empty()) return;
    const size_t units = frames.size() * size_t(animation_->getLoops());
    const double delay = animation_->getDelayPerUnit();
    // The frame due now; a frame boundary reached within the tolerance counts as reached.
    size_t unit = units - 1;
    // With 3 frames, 2 loops and a delay of 0.1 there are 6 units: 0.35 s gives unit 3, so frame 0
    // again, and 0.6 s is held at unit 5, frame 2. A zero delay goes straight to the last frame.
    if (delay > 0) {
        const double due = std::floor((seconds + kTimeEpsilon) / delay);
        if (due < double(units - 1)) unit = due > 0 ? size_t(due) : 0;
    }
    const size_t frame = unit % frames.size();
    if (frame == shown_) return;
    shown_ = frame;
    display_->showAnimationFrame(frames[frame]);
}

void Animate::stop() {
    // Restoring needs display_, so it comes before the pointer is cleared.
    if (display_ && animation_->getRestoreOriginalFrame() && !originalFrame_.empty())
        display_->showAnimationFrame(originalFrame_);
    display_ = nullptr;
    TimelineAction::stop();
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    auto frames = animation_->getFrames();
    std::reverse(frames.begin(), frames.end());
    Animation* r = Animation::create(std::move(frames), animation_->getDelayPerUnit(), animation_->getLoops());
    r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(r);
}

}  // namespace engine
