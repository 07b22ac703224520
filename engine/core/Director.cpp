#include "core/Director.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "action/ActionManager.h"
#include "action/Scheduler.h"
#include "base/AutoreleasePool.h"
#include "base/FrameClock.h"
#include "core/Overlay.h"
#include "platform/GLView.h"
#include "platform/Trace.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/EventDispatcher.h"
#include "scene/Label.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

namespace engine {

namespace {
Director* gDirector = nullptr;

// A scene change is named by the scene it leads to (a transition's incoming scene).
std::string sceneName(Scene* s) {
    s = s->destination();
    return s && !s->getName().empty() ? s->getName() : "Scene";
}
}  // namespace

Director* Director::getInstance() {
    if (!gDirector) gDirector = new Director();
    return gDirector;
}

void Director::reset() {
    Director* d = gDirector;
    if (d) {
        // Scenes die while the stage that manages their actions and listeners still exists.
        if (d->running_) d->running_->onExit();
        if (d->next_) { d->next_->release(); d->next_ = nullptr; }
        d->releaseLeaving();
        for (Scene* s : d->stack_) {
            s->cleanup();
            s->release();
        }
        d->stack_.clear();
        d->running_ = nullptr;
        d->overlay_.reset();
        d->closedOverlays_.clear();
    }
    // What was made and never kept goes too, whether or not a director was ever asked for (a
    // test may build scenes on the stage alone).
    AutoreleasePool::instance().drain();
    Stage& stage = Stage::get();
    stage.eventDispatcher().removeAllEventListeners();
    stage.scheduler().unscheduleAll();
    stage.actionManager().removeAllActions();
    gDirector = nullptr;
    delete d;
    Stage::reset();
    FrameClock::reset();
}

Director::Director() = default;

Director::~Director() = default;

// ---- scene stack

void Director::runWithScene(Scene* scene) {
    if (!scene || !stack_.empty()) return;
    trace::emit("scene run " + sceneName(scene));
    // pushScene() sees an empty stack and adds no "scene push" line, so the trace shows one event.
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    trace::emit("scene replace " + sceneName(scene) + " fade=" + trace::num(scene->getTransitionDuration()));
    // The replaced scene stays alive (it may be the one running) until the switch is made.
    leaving_.push_back(stack_.back());
    // This reference is for the stack slot; setNext() takes another for next_. The old slot's
    // reference has moved to leaving_.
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
    // Retained before the old target is released, so naming the same scene twice cannot delete it.
    // When several changes come before one frame, only the last target is entered.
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
    // A transition takes the running scene over and ends it itself; when it is over, its
    // incoming scene takes its place.
    const bool takenOver =
        next->takeOver(old, [this, next](Scene* incoming) { finishTransition(next, incoming); });
    // A scene left on the stack (under a pushed one) keeps its actions for when it returns.
    if (old && !takenOver) {
        old->onExit();
        if (std::find(stack_.begin(), stack_.end(), old) == stack_.end()) old->cleanup();
    }
    if (!next->isRunning()) next->onEnter();  // a transition takes the old running scene here
    running_ = next;
    if (!takenOver) changeCompleted_ = true;
    next->release();
    releaseLeaving();
}

void Director::releaseLeaving() {
    // Swapped out first, so a scene change made from a dying scene's destructor adds to an empty
    // list, not to the one being walked.
    std::vector<Scene*> leaving;
    leaving.swap(leaving_);
    for (Scene* s : leaving) s->release();
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    if (stack_.empty() || stack_.back() != transition) return;
    incoming->retain();
    stack_.back() = incoming;
    running_ = incoming;
    transition->onExit();
    transition->autorelease();  // it is still on the call stack: let it die at the frame's end
    Stage::get().eventDispatcher().setTouchEnabled(true);  // off for the whole of the transition
    changeCompleted_ = true;
}

// ---- frame loop

void Director::dispatchQueuedInput() {
    Stage& stage = Stage::get();
    GLView* view = stage.view();
    if (!view) return;
    EventDispatcher& dispatcher = stage.eventDispatcher();
    for (const InputEvent& e : view->takeQueuedInput()) {
        const Vec2 location = stage.viewToDesign(e.viewPoint);
        if (overlayTakes(e, location)) continue;
        Scene* target = running_ ? running_->destination() : nullptr;
        if (e.kind == InputEvent::Kind::KeyPressed || e.kind == InputEvent::Kind::KeyReleased) {
            dispatcher.dispatchKey(e.key, e.kind == InputEvent::Kind::KeyReleased, target);
            continue;
        }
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
        dispatcher.dispatchTouch(phase, keep.get(), target);
    }
}

bool Director::overlayTakes(const InputEvent& e, Vec2 location) {
    using Kind = InputEvent::Kind;
    if (e.kind == Kind::KeyPressed || e.kind == Kind::KeyReleased) {
        if (!overlay_) return false;
        if (e.kind == Kind::KeyReleased) overlay_->keyReleased(e.key);
        return true;
    }
    using Phase = EventDispatcher::TouchPhase;
    if (e.kind == Kind::TouchBegan) {
        if (!overlay_) {
            overlayTouches_.erase(e.touchId);
            return false;
        }
        overlayTouches_.insert(e.touchId);
        overlay_->touch(Phase::Began, location);
        return true;
    }
    if (!overlayTouches_.count(e.touchId)) return false;
    if (e.kind != Kind::TouchMoved) overlayTouches_.erase(e.touchId);
    const Phase phase = e.kind == Kind::TouchMoved ? Phase::Moved : e.kind == Kind::TouchEnded ? Phase::Ended : Phase::Cancelled;
    if (overlay_) overlay_->touch(phase, location);
    return true;  // a touch of an overlay since closed ends with it
}

bool Director::showOverlay(std::unique_ptr<Overlay> overlay) {
    if (!overlay || overlay_) return false;
    overlay_ = std::move(overlay);
    return true;
}

void Director::closeOverlay() {
    if (overlay_) closedOverlays_.push_back(std::move(overlay_));
}

void Director::drawScreen(Renderer& renderer) {
    if (running_) running_->visit(renderer, AffineTransform::identity());
    if (overlay_) overlay_->root().visit(renderer, AffineTransform::identity());
}

void Director::drawFrame(float dt) {
    if (dt <= 0) dt = float(animationInterval_);
    inFrame_ = true;
    FrameClock::advance();
    ++totalFrames_;
    if (next_) setNextScene();
    dispatchQueuedInput();
    Stage& stage = Stage::get();
    stage.scheduler().update(dt);
    // The pictures asked for up to now are decoded before anything is drawn, whether the
    // screen is drawn this frame or not, so a picture that fails to decode is reported here.
    TextureCache::getInstance()->finishDecoding();
    if (running_) {
        stage.tellRendererDesignSize();
        Renderer& renderer = stage.renderer();
        renderer.beginFrame();
        drawScreen(renderer);
        renderer.endFrame();
    }
    closedOverlays_.clear();
    AutoreleasePool::instance().drain();
    inFrame_ = false;
    // Only now are the scenes that left gone (the pool held the last of them), and with them
    // the last users of their pictures.
    if (changeCompleted_) {
        changeCompleted_ = false;
        releaseUnusedTextures();
    }
    if (lowMemory_) releaseUnusedMemory();
}

void Director::releaseUnusedTextures() {
    // (Handing freed pages back costs milliseconds: only the low-memory call does it.)
    TextureCache::getInstance()->removeUnusedTextures();
    ++memoryReleases_;
}

void Director::releaseUnusedMemory() {
    // Inside a frame a picture handed out and not yet retained would look unused: wait for the
    // frame's end.
    if (inFrame_) {
        lowMemory_ = true;
        return;
    }
    lowMemory_ = false;
    TextureCache::getInstance()->removeUnusedTextures();
    Label::releaseUnusedFonts();
    returnFreedMemory();
}

void Director::returnFreedMemory() {
#if defined(__GLIBC__)
    // Pictures are decoded on worker threads, so their pixels come from those threads' heaps,
    // where freed blocks between live ones stay with the process: hand the free pages back.
    malloc_trim(0);
#endif
}

bool Director::captureScreen(Image& out) {
    Stage& stage = Stage::get();
    stage.tellRendererDesignSize();
    return stage.renderer().captureScreen([this](Renderer& renderer) { drawScreen(renderer); }, out);
}

void Director::stopAnimation() {
    // Repeated calls return here, so the trace gets one line per actual change.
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
