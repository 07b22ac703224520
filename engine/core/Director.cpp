#include "core/Director.h"

#include <algorithm>

#include "action/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/FrameClock.h"
#include "core/EventDispatcher.h"
#include "core/Scheduler.h"
#include "platform/GLView.h"
#include "platform/Trace.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

namespace engine {

namespace {
Director* gDirector = nullptr;

std::string sceneName(Scene* s) {
    if (auto* t = dynamic_cast<TransitionScene*>(s)) s = t->getInScene();
    return s && !s->getName().empty() ? s->getName() : "Scene";
}
}  // namespace

Director* Director::getInstance() {
    if (!gDirector) gDirector = new Director();
    return gDirector;
}

void Director::reset() {
    if (!gDirector) return;
    Director* d = gDirector;
    // Scenes die while the director that manages their actions and listeners still exists.
    if (d->running_) d->running_->onExit();
    if (d->next_) { d->next_->release(); d->next_ = nullptr; }
    d->releaseLeaving();
    for (Scene* s : d->stack_) {
        s->cleanup();
        s->release();
    }
    d->stack_.clear();
    d->running_ = nullptr;
    AutoreleasePool::instance().drain();
    d->dispatcher_->removeAllEventListeners();
    d->scheduler_->unscheduleAll();
    d->actionManager_->removeAllActions();
    gDirector = nullptr;
    delete d;
    FrameClock::reset();
}

Director::Director()
    : actionManager_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>(actionManager_.get())),
      dispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()) {}

Director::~Director() = default;

void Director::setOpenGLView(std::unique_ptr<GLView> view) { view_ = std::move(view); }

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

Size Director::getWinSize() const {
    if (!view_) return Size(1024, 768);
    return view_->hasDesignResolution() ? view_->getDesignResolutionSize() : view_->getFrameSize();
}

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    if (!view_) return viewPoint;
    return view_->viewToDesign(viewPoint);
}

Vec2 Director::convertToUI(Vec2 glPoint) const {
    if (!view_) return glPoint;
    return view_->designToView(glPoint);
}

// ---- scene stack

void Director::runWithScene(Scene* scene) {
    if (!scene || !stack_.empty()) return;
    trace::emit("scene run " + sceneName(scene));
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(scene))
        trace::emit("scene replace " + sceneName(scene) + " fade=" + trace::num(t->getDuration()));
    else
        trace::emit("scene replace " + sceneName(scene) + " fade=0");
    // The replaced scene stays alive (it may be the one running) until the switch is made.
    leaving_.push_back(stack_.back());
    scene->retain();
    stack_.back() = scene;
    setNext(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) trace::emit("scene push " + sceneName(scene));
    scene->retain();
    stack_.push_back(scene);
    setNext(scene);
}

void Director::popScene() {
    if (stack_.size() < 2) return;  // the last scene cannot be popped
    trace::emit("scene pop");
    leaving_.push_back(stack_.back());
    stack_.pop_back();
    setNext(stack_.back());
}

void Director::setNext(Scene* scene) {
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

void Director::setNextScene() {
    Scene* next = next_;
    next_ = nullptr;
    Scene* old = running_;
    if (old == next) {
        next->release();
        return;
    }
    const bool toTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    // A transition takes the running scene over and ends it itself.
    // A scene left on the stack (under a pushed one) keeps its actions for when it returns.
    if (old && !toTransition) {
        old->onExit();
        if (std::find(stack_.begin(), stack_.end(), old) == stack_.end()) old->cleanup();
    }
    if (!next->isRunning()) next->onEnter();  // a transition takes the old running scene here
    running_ = next;
    next->release();
    releaseLeaving();
}

void Director::releaseLeaving() {
    std::vector<Scene*> leaving;
    leaving.swap(leaving_);
    for (Scene* s : leaving) s->release();
}

void Director::finishTransition(TransitionScene* transition, Scene* incoming) {
    if (stack_.empty() || stack_.back() != transition) return;
    incoming->retain();
    stack_.back() = incoming;
    running_ = incoming;
    transition->onExit();
    transition->autorelease();  // it is still on the call stack: let it die at the frame's end
    setTouchEnabled(true);
}

// ---- frame loop

void Director::setTouchEnabled(bool on) { dispatcher_->setTouchEnabled(on); }

void Director::dispatchQueuedInput() {
    if (!view_) return;
    for (const InputEvent& e : view_->takeQueuedInput()) {
        Scene* target = running_ ? running_->inputScene() : nullptr;
        if (e.kind == InputEvent::Kind::KeyPressed || e.kind == InputEvent::Kind::KeyReleased) {
            dispatcher_->dispatchKey(e.key, e.kind == InputEvent::Kind::KeyReleased, target);
            continue;
        }
        const Vec2 location = convertToGL(e.viewPoint);
        using Phase = EventDispatcher::TouchPhase;
        auto& touch = touches_[e.touchId];
        if (e.kind == InputEvent::Kind::TouchBegan || !touch) {
            touch = RefPtr<Touch>::adopt(new Touch(e.touchId, e.viewPoint, location));
        } else {
            touch->setPoint(e.viewPoint, location);
        }
        const Phase phase = e.kind == InputEvent::Kind::TouchBegan   ? Phase::Began
                            : e.kind == InputEvent::Kind::TouchMoved ? Phase::Moved
                            : e.kind == InputEvent::Kind::TouchEnded ? Phase::Ended
                                                                     : Phase::Cancelled;
        RefPtr<Touch> keep = touch;
        if (phase == Phase::Ended || phase == Phase::Cancelled) touches_.erase(e.touchId);
        dispatcher_->dispatchTouch(phase, keep.get(), target);
    }
}

void Director::drawFrame(float dt) {
    if (dt <= 0) dt = float(animationInterval_);
    FrameClock::advance();
    ++totalFrames_;
    if (next_) setNextScene();
    dispatchQueuedInput();
    scheduler_->update(dt);
    if (running_) {
        renderer_->beginFrame();
        running_->visit(*renderer_, AffineTransform::identity());
        renderer_->endFrame();
    }
    AutoreleasePool::instance().drain();
}

void Director::stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    trace::emit("loop stop");
}

void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    trace::emit("loop start");
}

}  // namespace engine
