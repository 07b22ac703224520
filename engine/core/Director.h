#pragma once
// The director: owns the frame loop and the scene stack. A frame is: take over a pending scene,
// deliver queued input, run the scheduler (actions first, then schedules), visit and render the
// running scene, drain the autorelease pool. The services it runs the frame over (the
// scheduler, the action manager, the event dispatcher, the view and the renderer) and the
// design size live on the stage (scene/Stage.h): everyone, the director included, reaches them
// there.
//
//   Director* director = Director::getInstance();
//   director->runWithScene(Scene::create());                       // the first scene
//   director->replaceScene(TransitionFade::create(1, nextScene));  // through white, for 1 s
//   director->pushScene(pausedScene);   // runs over the scene under it, which exits but is kept
//   director->popScene();               // the one under it enters again, where it stood
//   while (playing) director->drawFrame();  // a frame of the animation interval (1/60 s)
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "platform/Touch.h"

namespace engine {

struct Image;
class Overlay;
struct InputEvent;
class Renderer;
class Scene;

class Director {
public:
    static Director* getInstance();
    // Tears down every scene, then the stage with its managers, view and renderer, and starts
    // afresh. engine::resetAll() (core/Reset.h) does this and puts the other engine singletons
    // back too.
    static void reset();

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
    // The scene stack, bottom first (the top is the running scene or the change to it).
    const std::vector<Scene*>& getSceneStack() const { return stack_; }

    // ---- frame loop
    // One frame of dt seconds (the animation interval when <= 0).
    void drawFrame(float dt = 0);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    uint64_t getTotalFrames() const { return totalFrames_; }

    // ---- the modal overlay (core/Overlay.h): drawn over the scene, it takes the input
    // Shows `overlay`; false, and nothing changes, while another one is up.
    bool showOverlay(std::unique_ptr<Overlay> overlay);
    // Takes the overlay down at once (it sees no more input and is not drawn again); it is
    // destroyed at the end of the frame, so an overlay may close itself from its own handler.
    void closeOverlay();
    Overlay* getOverlay() const { return overlay_.get(); }

    // ---- memory. What is cached only to be found again follows the screen: at the end of the
    // frame in which a change of scene is complete (its transition over), every cached picture
    // no node uses any more is released. A host calls releaseUnusedMemory() when the system is
    // short of memory (a phone's memory warning): it releases at once every cached picture and
    // font that nothing on show (or kept for later, like the skeleton cache) uses, and hands the
    // memory freed back to the system. Either way
    // what is needed again is simply loaded again. Called during a frame, it acts at the
    // frame's end.
    void releaseUnusedMemory();
    // Changes of scene after which unused pictures were released (for tests and statistics).
    uint64_t getMemoryReleases() const { return memoryReleases_; }

    // Draws the running scene onto the screen, at the frame's pixel size, and reads it back
    // (rows from the top). Draws only: no time passes and no frame is counted. False without
    // pixels (the null renderer) or when the screen cannot be read back.
    bool captureScreen(Image& out);

private:
    Director();
    ~Director();
    void setNext(Scene* scene);
    void setNextScene();
    void releaseLeaving();
    // A transition that ended: its incoming scene, already entered, takes its place.
    void finishTransition(Scene* transition, Scene* incoming);
    void dispatchQueuedInput();
    // Whether the overlay takes the event (and has been given it).
    bool overlayTakes(const InputEvent& e, Vec2 location);
    void drawScreen(Renderer& renderer);

    void releaseUnusedTextures();
    // Gives the pages freed memory leaves unused back to the system.
    static void returnFreedMemory();

    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;       // retained while pending
    std::vector<Scene*> leaving_; // retained: scenes taken off the stack, released at the switch
    bool animating_ = true;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    bool changeCompleted_ = false;  // a scene change was completed this frame
    uint64_t memoryReleases_ = 0;
    bool inFrame_ = false;    // inside drawFrame
    bool lowMemory_ = false;  // a low-memory call came during the frame
    std::map<int, RefPtr<Touch>> touches_;  // touches in progress, by id
    std::unique_ptr<Overlay> overlay_;
    std::vector<std::unique_ptr<Overlay>> closedOverlays_;  // destroyed at the frame's end
    std::set<int> overlayTouches_;  // touches that began on the overlay, by id
};

}  // namespace engine
