/*
 * Exercises the director's scene changes, its animation loop and the mapping between window and
 * design coordinates. Scene changes are requested between frames, and step() then runs frames so
 * that the tests can check which scene runs, how often its schedules ticked and whether touches
 * arrived. Taps go in through the view's queue, so they too are heard only in a later frame. The
 * strings from events() confirm what was reported and in which order.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "action/Scheduler.h"
#include "platform/GLView.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stage.h"
#include "scene/Transition.h"

using namespace engine;

namespace {

Scene* named(const char* name) {
    Scene* s = Scene::create();
    s->setName(name);
    return s;
}

// A touch listener on `scene` that counts the touches it claims.
int* countTouches(Scene* scene) {
    // On the heap because the listener's lambda keeps the pointer after this function returns. The
    // caller deletes it, and no touch may reach the listener after that.
    auto* count = new int(0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [count](Touch*, Event*) { ++*count; return true; };
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(l, scene);
    return count;
}

void tapAt(Vec2 viewPoint) {
    GLView* view = Stage::get().view();
    view->queue({InputEvent::Kind::TouchBegan, 0, viewPoint, KeyCode::None});
    view->queue({InputEvent::Kind::TouchEnded, 0, viewPoint, KeyCode::None});
}

}  // namespace

using DirectorTest = EngineFixture;

TEST_F(DirectorTest, ReplaceWithoutTransitionTakesOverNextFrame) {
    auto* d = Director::getInstance();
    // Holding a reference keeps A alive once the director lets go of it, so its state and count
    // can still be read below.
    RefPtr<Scene> a = named("A");
    d->runWithScene(a.get());
    step();
    EXPECT_TRUE(a->isRunning());
    RefPtr<Scene> b = named("B");
    d->replaceScene(b.get());
    EXPECT_EQ(d->getRunningScene(), a.get());  // still A until the next frame starts
    step();
    EXPECT_EQ(d->getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getReferenceCount(), 1u);  // only our reference is left
    EXPECT_EQ(events(), (std::vector<std::string>{"scene run A", "scene replace B fade=0"}));
}

TEST_F(DirectorTest, FadeTransitionTimingAndTouchesOff) {
    auto* d = Director::getInstance();
    RefPtr<Scene> a = named("A");
    d->runWithScene(a.get());
    step();
    int* touchesA = countTouches(a.get());
    RefPtr<Scene> b = named("B");
    int* touchesB = countTouches(b.get());
    int bTicks = 0;
    b->schedule([&](float) { ++bTicks; }, "tick");

    RefPtr<TransitionFade> fade = TransitionFade::create(0.8f, b.get());
    d->replaceScene(fade.get());
    // Reported at the call, before any frame, and under the name of the scene coming in, not the
    // fade's.
    EXPECT_EQ(events().back(), "scene replace B fade=0.8");
    step();  // the transition starts: B enters, A still runs, touches are off
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(a->isRunning());
    EXPECT_FALSE(Stage::get().eventDispatcher().isTouchEnabled());
    tapAt(Vec2(10, 10));
    // At 60 frames a second 0.8 s is 48 frames. This reaches frame 23 after the start, one short
    // of the half-way point at 24; the later steps reach 47, where the fade is still the running
    // scene, and then 48.
    step(23);
    EXPECT_FALSE(fade->showsIncoming());
    EXPECT_GT(fade->coverOpacity(), 240);
    step(1);  // half way: now B shows behind the fading white
    EXPECT_TRUE(fade->showsIncoming());
    tapAt(Vec2(10, 10));
    step(23);
    EXPECT_EQ(d->getRunningScene(), fade.get());
    step(1);  // 0.8 s after the transition started: A exits, B runs on its own
    EXPECT_EQ(d->getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(Stage::get().eventDispatcher().isTouchEnabled());
    // Both taps during the fade were dropped, not held back: the tap after it brings B's count to
    // 1, not more.
    EXPECT_EQ(*touchesA + *touchesB, 0);
    tapAt(Vec2(10, 10));
    step();
    EXPECT_EQ(*touchesB, 1);
    // 1 starting frame + 48 of the fade + 1 for the last tap = 50.
    EXPECT_EQ(bTicks, 50);  // B's schedules ran in every frame from the transition's first
    delete touchesA;
    delete touchesB;
}

TEST_F(DirectorTest, PushPausesAndPopResumesWhereItStood) {
    auto* d = Director::getInstance();
    RefPtr<Scene> base = named("Base");
    d->runWithScene(base.get());
    int ticks = 0;
    base->schedule([&](float) { ++ticks; }, "tick");
    step(10);
    RefPtr<Scene> top = named("Top");
    d->pushScene(top.get());
    step(30);
    // Still the 10 from before the push: none of the 30 frames under Top ticked Base's schedule.
    EXPECT_EQ(ticks, 10);
    EXPECT_FALSE(base->isRunning());
    EXPECT_EQ(d->getSceneCount(), 2u);
    d->popScene();
    step(5);
    // 10 + 5: Base ticks from the first frame after the pop, with no frame lost and none of the 30
    // made up.
    EXPECT_EQ(ticks, 15);
    EXPECT_FALSE(top->isRunning());
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(events(), (std::vector<std::string>{"scene run Base", "scene push Top", "scene pop"}));
}

// The second stop in a row leaves no event, so repeated calls report a single change.
TEST_F(DirectorTest, BackgroundStopsTheLoopOnce) {
    auto* d = Director::getInstance();
    d->stopAnimation();
    d->stopAnimation();
    d->startAnimation();
    EXPECT_EQ(events(), (std::vector<std::string>{"loop stop", "loop start"}));
}

TEST_F(DirectorTest, ExactFitMapsWindowPixelsToDesignUnits) {
    Stage& stage = Stage::get();
    stage.setView(std::make_unique<GLView>(Size(1136, 640)));
    stage.view()->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    EXPECT_EQ(stage.designSize(), Size(1024, 768));
    // View y counts down from the top and design y up from the bottom, so y 0 becomes 768. The
    // centre point below would look the same without that flip.
    const Vec2 p = stage.viewToDesign(Vec2(1136, 0));  // top-right pixel
    EXPECT_NEAR(p.x, 1024, 1e-3);
    EXPECT_NEAR(p.y, 768, 1e-3);
    // Each axis has its own scale: 512 * 1136 / 1024 = 568 and 384 * 640 / 768 = 320.
    const Vec2 back = stage.designToView(Vec2(512, 384));
    EXPECT_NEAR(back.x, 568, 1e-3);
    EXPECT_NEAR(back.y, 320, 1e-3);
}
