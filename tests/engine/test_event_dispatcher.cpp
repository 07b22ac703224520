/*
 * Checks which listeners hear a touch or key, and in what order. Each test hangs listeners on
 * nodes of a running scene, queues input on the view and runs a frame, since queued input is
 * delivered only then. The touch listeners append to one shared log, so a single comparison covers
 * both who heard the touch and the order.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

// Builds touch listeners that write "<name> began", "moved" or "ended" to the log. `claim` is what
// onTouchBegan returns, and `swallow` decides whether a claimed touch stops there. The callbacks
// hold `this`, so the recorder must stay in place while touches are delivered.
struct Recorder {
    std::vector<std::string> log;
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) { log.push_back(name + " began"); return claim; };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

// The point does not matter, as the recorder's listeners never look at it. The fixed id 0 makes
// successive calls phases of one touch.
void touch(InputEvent::Kind kind) {
    Stage::get().view()->queue({kind, 0, Vec2(5, 5), KeyCode::None});
}

}  // namespace

class EventDispatcherTest : public EngineFixture {
protected:
    // The scene is already running after this frame, so listeners on its nodes can hear input in a
    // test's first step.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        step();
    }
    RefPtr<Scene> scene;
    Recorder rec;
};

TEST_F(EventDispatcherTest, TopmostHearsFirstAndSwallowsWhatItClaims) {
    Node* below = Node::create();
    Node* above = Node::create();
    // Added and registered in opposite orders, so that the z order, 2 over 1, has to decide.
    scene->addChild(above, 2);
    scene->addChild(below, 1);
    rec.listen(below, "below", true, true);
    rec.listen(above, "above", true, true);
    touch(InputEvent::Kind::TouchBegan);
    touch(InputEvent::Kind::TouchMoved);
    touch(InputEvent::Kind::TouchEnded);
    step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"above began", "above moved", "above ended"}));
}

TEST_F(EventDispatcherTest, UnclaimedOrUnswallowedTouchesPassDown) {
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(below);
    scene->addChild(above);  // same z: the later arrival is on top
    rec.listen(below, "below", true, true);
    rec.listen(above, "above", false, true);  // declines: moved and ended never reach it
    touch(InputEvent::Kind::TouchBegan);
    touch(InputEvent::Kind::TouchEnded);
    step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"above began", "below began", "below ended"}));

    rec.log.clear();
    Node* top = Node::create();
    scene->addChild(top, 5);
    rec.listen(top, "top", true, false);  // claims without swallowing
    touch(InputEvent::Kind::TouchBegan);
    step();
    // "top" claimed the touch but does not swallow it, and "above" declines again, so all three
    // hear it begin.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"top began", "above began", "below began"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesNotRunningOrRemovedHearNothing) {
    Node* gone = Node::create();
    scene->addChild(gone);
    rec.listen(gone, "gone", true, true);
    // It has no parent to keep it alive, so the test holds the reference.
    RefPtr<Node> offstage = Node::create();
    rec.listen(offstage.get(), "offstage", true, true);
    scene->removeChild(gone);
    touch(InputEvent::Kind::TouchBegan);
    step();
    EXPECT_TRUE(rec.log.empty());
    // Removal dropped the listener of "gone", while that of "offstage" stays registered and is
    // merely silent.
    EXPECT_EQ(Stage::get().eventDispatcher().listenerCount(), 1u);
}

TEST_F(EventDispatcherTest, KeyReleasesCarryTheirCode) {
    std::vector<int> codes;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode c, Event*) { codes.push_back(int(c)); };
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene.get());
    auto* view = Stage::get().view();
    view->queue({InputEvent::Kind::KeyPressed, 0, {}, KeyCode::Back});
    view->queue({InputEvent::Kind::KeyReleased, 0, {}, KeyCode::Back});
    view->queue({InputEvent::Kind::KeyReleased, 0, {}, KeyCode(42)});
    step();
    // Back arrives once, as 6, because its press does not count as a release; a code made from a
    // bare number comes through unchanged.
    EXPECT_EQ(codes, (std::vector<int>{6, 42}));
}
