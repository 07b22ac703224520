// The stage on its own: the managers it hands out and how they are wired, the view and the design
// size it reports, the renderer it keeps told of that size, and a reset that starts it afresh.
#include <gtest/gtest.h>

#include <memory>

#include "action/ActionIntervals.h"
#include "action/ActionManager.h"
#include "action/Scheduler.h"
#include "base/AutoreleasePool.h"
#include "base/FrameClock.h"
#include "base/Ref.h"
#include "platform/GLView.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Stage::reset();
        FrameClock::reset();
    }
    void TearDown() override {
        Stage::reset();
        FrameClock::reset();
        AutoreleasePool::instance().drain();
    }
    // One frame as the director runs it: the frame clock moves on, then the scheduler steps.
    static void frame() {
        FrameClock::advance();
        stage().scheduler().update(1.0f / 60);
    }
    static Stage& stage() { return Stage::get(); }
    static std::unique_ptr<GLView> view(Size frame, Size design = {}) {
        auto v = std::make_unique<GLView>(frame);
        if (design.width > 0) v->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::ExactFit);
        return v;
    }
};

}  // namespace

TEST_F(StageTest, HandsOutOneSetOfManagersAndItsSchedulerStepsItsActions) {
    EXPECT_EQ(&Stage::get(), &Stage::get());
    EXPECT_EQ(&stage().scheduler(), &Stage::get().scheduler());
    EXPECT_EQ(&stage().actionManager(), &Stage::get().actionManager());
    EXPECT_EQ(&stage().eventDispatcher(), &Stage::get().eventDispatcher());

    // Stepping the stage's scheduler steps the actions of the stage's action manager.
    RefPtr<Node> node = Node::create();
    stage().actionManager().addAction(MoveTo::create(1, {60, 0}), node.get(), false);
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(stage().actionManager().getNumberOfRunningActions(), 0u);
}

TEST_F(StageTest, TheDesignSizeComesFromTheViewAndReachesTheRenderer) {
    const struct {
        const char* what;
        Size frame, design, expected;  // frame 0 x 0: no view
    } cases[] = {
        {"no view", {}, {}, {1024, 768}},
        {"a view without a design resolution", {800, 600}, {}, {800, 600}},
        {"a view with a design resolution", {2048, 1536}, {1136, 640}, {1136, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage::reset();
        if (c.frame.width > 0) stage().setView(view(c.frame, c.design));
        EXPECT_EQ(stage().view() != nullptr, c.frame.width > 0);
        EXPECT_EQ(stage().designSize(), c.expected);
        EXPECT_EQ(stage().renderer().getDesignSize(), c.expected);
    }

    // A design resolution set after the view is passed on when asked.
    stage().view()->setDesignResolutionSize(480, 320, ResolutionPolicy::ExactFit);
    EXPECT_EQ(stage().designSize(), Size(480, 320));
    stage().tellRendererDesignSize();
    EXPECT_EQ(stage().renderer().getDesignSize(), Size(480, 320));
}

TEST_F(StageTest, KeepsTheRendererItIsGivenAndTheNullRendererOtherwise) {
    EXPECT_NE(dynamic_cast<NullRenderer*>(&stage().renderer()), nullptr);
    stage().setView(view({800, 600}));

    auto given = std::make_unique<NullRenderer>();
    const Renderer* raw = given.get();
    stage().setRenderer(std::move(given));
    EXPECT_EQ(&stage().renderer(), raw);
    EXPECT_EQ(stage().renderer().getDesignSize(), Size(800, 600));  // told on arrival

    stage().setRenderer(nullptr);
    EXPECT_NE(dynamic_cast<NullRenderer*>(&stage().renderer()), nullptr);
    EXPECT_EQ(stage().renderer().getDesignSize(), Size(800, 600));
}

TEST_F(StageTest, ResetStartsAfresh) {
    stage().setView(view({800, 600}, {400, 300}));
    stage().setRenderer(std::make_unique<NullRenderer>());
    int calls = 0;
    stage().scheduler().schedule([&](float) { ++calls; }, this, "tick", 0, Scheduler::kRepeatForever, 0, false);
    RefPtr<Node> node = Node::create();
    stage().actionManager().addAction(MoveTo::create(1, {60, 0}), node.get(), false);

    Stage::reset();
    EXPECT_EQ(stage().view(), nullptr);
    EXPECT_EQ(stage().designSize(), Size(1024, 768));
    EXPECT_EQ(stage().renderer().getDesignSize(), Size(1024, 768));
    EXPECT_EQ(stage().scheduler().scheduleCount(), 0u);
    EXPECT_EQ(stage().actionManager().getNumberOfRunningActions(), 0u);
    frame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}
