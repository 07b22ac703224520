#pragma once
// The stage: the one place where nodes, scenes, the game and the hosts find the services of the
// frame loop, without knowing who runs it. It holds the action manager, the scheduler and the
// event dispatcher that nodes register with, the view whose design size scenes and layers fill
// (and that the host queues input on), and the renderer that render textures draw with. The
// director (core/Director.h) runs the frame loop over these; the stage knows nothing of the
// scene stack.
//
//   Stage& stage = Stage::get();
//   const Size design = stage.designSize();  // what a scene fills; 1024 x 768 without a view
//   // What a node's runAction, schedule and listeners register with:
//   stage.actionManager().pauseTarget(node);
//   stage.scheduler().pauseTarget(node);
//   stage.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
//   // What a node is drawn with, say into a render texture between its begin() and end():
//   node->visit(stage.renderer(), AffineTransform::identity());
#include <memory>

#include "base/Math.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scheduler;

class Stage {
public:
    // The one stage, made on first use.
    static Stage& get();
    // Drops the stage with its managers, view and renderer; the next get() makes a fresh one.
    static void reset();

    ActionManager& actionManager() const { return *actions_; }
    Scheduler& scheduler() const { return *scheduler_; }
    EventDispatcher& eventDispatcher() const { return *dispatcher_; }

    // The view the nodes are shown in; none until one is set.
    void setView(std::unique_ptr<GLView> view);
    GLView* view() const { return view_.get(); }
    // The design size: the view's design resolution once one is set, its frame size before,
    // 1024 x 768 without a view.
    Size designSize() const;
    // A point in view pixels (origin top-left) to design units (origin bottom-left), and back;
    // unchanged without a view.
    Vec2 viewToDesign(Vec2 viewPoint) const;
    Vec2 designToView(Vec2 designPoint) const;

    // The renderer; the null renderer until one is set, and when null is set.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& renderer() const { return *renderer_; }
    // Tells the renderer the design size the screen shows. Setting the view or the renderer
    // does it; the view's design resolution can change after that, so whoever draws the screen
    // calls it first.
    void tellRendererDesignSize();

    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

private:
    Stage();
    ~Stage();

    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<GLView> view_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine
