/*
 * Runs two scenes under a temporary one while changing between them. takeOver() supplies the
 * outgoing scene and a callback, entering starts the incoming scene and a timer, and finishing
 * stops the outgoing scene and hands the incoming one to the callback. If the transition is left
 * early, it stops both scenes itself. The fade draws one scene at a time beneath a coloured cover.
 */
#include "scene/Transition.h"

#include <algorithm>

#include "action/Action.h"
#include "render/Renderer.h"
#include "scene/EventDispatcher.h"
#include "scene/Stage.h"

namespace engine {

TransitionScene::TransitionScene(float duration, Scene* in) : in_(in), duration_(std::max(0.0f, duration)) {
    if (in_) in_->retain();
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

bool TransitionScene::takeOver(Scene* outgoing, TakeOverFinished finished) {
    if (outgoing == this) outgoing = nullptr;
    // Retained before the old one is released, in case both are the same scene.
    if (outgoing) outgoing->retain();
    if (out_) out_->release();
    out_ = outgoing;
    whenFinished_ = std::move(finished);
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Stage::get().eventDispatcher().setTouchEnabled(false);
    if (in_) in_->onEnter();
    schedule(
        [this](float dt) {
            elapsed_ += dt;
            // The tolerance stops a tiny rounding shortfall in the summed time from costing
            // another frame.
            if (elapsed_ + ActionInterval::kTimeEpsilon >= duration_) finish();
        },
        "transition");
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before the scenes and the callback are touched, so a nested call returns at once and a
    // later onExit() or cleanup() leaves both scenes alone.
    finished_ = true;
    unschedule("transition");
    if (out_) {
        out_->onExit();
        out_->cleanup();
    }
    if (whenFinished_) whenFinished_(in_);
}

void TransitionScene::onExit() {
    // Left before it finished (another scene change cut it short): both scenes stop with it.
    if (!finished_) {
        if (out_ && out_->isRunning()) out_->onExit();
        if (in_ && in_->isRunning()) in_->onExit();
        Stage::get().eventDispatcher().setTouchEnabled(true);
    }
    Scene::onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!finished_) {
        if (out_) out_->cleanup();
        if (in_) in_->cleanup();
    }
}

TransitionFade* TransitionFade::create(float duration, Scene* in, Color3B color) {
    if (!in) return nullptr;
    return autoreleased(new TransitionFade(duration, in, color));
}

TransitionFade::TransitionFade(float duration, Scene* in, Color3B color)
    : TransitionScene(duration, in), color_(color) {}

uint8_t TransitionFade::coverOpacity() const {
    if (duration_ <= 0) return 0;
    // The cover rises for one half and falls for the other: with a duration of 2, both 0.5 and 1.5
    // seconds give 0.5, or opacity 128.
    const double half = duration_ / 2;
    const double t = std::clamp(elapsed_ / half, 0.0, 2.0);
    const double cover = t <= 1 ? t : 2 - t;
    return uint8_t(std::lround(cover * 255));
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    Scene* shown = showsIncoming() ? in_ : out_;
    if (shown) shown->visit(renderer, parentToWorld);
    // The cover is drawn after the scene so that it lies on top.
    const uint8_t a = coverOpacity();
    auto pm = [a](uint8_t c) { return uint8_t(unsigned(c) * a / 255u); };
    renderer.drawSolidRect(parentToWorld * getNodeToParentTransform(), getContentSize(),
                           Color4B{pm(color_.r), pm(color_.g), pm(color_.b), a});
}

}  // namespace engine
