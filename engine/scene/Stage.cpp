/*
 * Keeps the single stage, built on first use, which owns the action manager, scheduler,
 * dispatcher, renderer and an optional view. Replacing the view or the renderer sends the design
 * size to the current renderer again.
 */
#include "scene/Stage.h"

#include "action/ActionManager.h"
#include "action/Scheduler.h"
#include "platform/GLView.h"
#include "render/Renderer.h"
#include "scene/EventDispatcher.h"

namespace engine {

namespace {
Stage* gStage = nullptr;
}  // namespace

Stage& Stage::get() {
    if (!gStage) gStage = new Stage();
    return *gStage;
}

void Stage::reset() {
    Stage* stage = gStage;
    // Cleared before the delete, so a get() during destruction cannot return the dying stage.
    gStage = nullptr;
    delete stage;
}

Stage::Stage()
    : actions_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>(actions_.get())),
      dispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()) {
    tellRendererDesignSize();
}

Stage::~Stage() = default;

void Stage::setView(std::unique_ptr<GLView> view) {
    view_ = std::move(view);
    tellRendererDesignSize();
}

Size Stage::designSize() const {
    // Without a view, a fixed size stands in and points convert unchanged.
    if (!view_) return Size(1024, 768);
    return view_->hasDesignResolution() ? view_->getDesignResolutionSize() : view_->getFrameSize();
}

Vec2 Stage::viewToDesign(Vec2 viewPoint) const { return view_ ? view_->viewToDesign(viewPoint) : viewPoint; }

Vec2 Stage::designToView(Vec2 designPoint) const { return view_ ? view_->designToView(designPoint) : designPoint; }

void Stage::setRenderer(std::unique_ptr<Renderer> renderer) {
    // Null is replaced by a NullRenderer, so renderer_ can be used without a check.
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
    tellRendererDesignSize();
}

void Stage::tellRendererDesignSize() { renderer_->setDesignSize(designSize()); }

}  // namespace engine
