#pragma once
// The director: owns the frame loop, the scene stack, the scheduler, the action manager and the
// event dispatcher. A frame is: take over a pending scene, deliver queued input, run the
// scheduler (actions first, then schedules), visit and render the running scene, drain the
// autorelease pool.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "core/Touch.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

class Director {
public:
    static Director* getInstance();
    // Tears down every scene and manager and starts afresh (tests and the driver use it).
    static void reset();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    // The director owns the view and the renderer.
    void setOpenGLView(std::unique_ptr<GLView> view);
    GLView* getOpenGLView() const { return view_.get(); }
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* getRenderer() const { return renderer_.get(); }

    // The design size once a design resolution is set; the view's frame size before.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    // A point in view pixels (origin top-left) to design units (origin bottom-left).
    Vec2 convertToGL(Vec2 viewPoint) const;
    // A point in design units to view pixels.
    Vec2 convertToUI(Vec2 glPoint) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // ---- scene stack. The trace shows each request when it is made.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return running_; }
    size_t getSceneCount() const { return stack_.size(); }

    // Called by a transition when it is over: its incoming scene, already entered, takes over.
    void finishTransition(TransitionScene* transition, Scene* incoming);

    // ---- frame loop
    // One frame of dt seconds (the animation interval when <= 0).
    void drawFrame(float dt = 0);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    uint64_t getTotalFrames() const { return totalFrames_; }

    // Touch input on or off (off for the whole of a transition).
    void setTouchEnabled(bool on);

private:
    Director();
    ~Director();
    void setNext(Scene* scene);
    void setNextScene();
    void releaseLeaving();
    void dispatchQueuedInput();

    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<GLView> view_;
    std::unique_ptr<Renderer> renderer_;

    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;       // retained while pending
    std::vector<Scene*> leaving_; // retained: scenes taken off the stack, released at the switch
    bool animating_ = true;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    std::map<int, RefPtr<Touch>> touches_;  // touches in progress, by id
};

}  // namespace engine
