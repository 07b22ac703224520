/*
 * Runs two small framed scenes in a headless session and checks what their common base does for
 * them: wrapping the layer in a named scene, squeezing it on a wide screen, handing on touches in
 * layer coordinates, answering the back key and fading to another scene. SetUp registers both
 * scenes by class name, then open() starts the probe by that name and runs one frame before a test
 * looks at the running scene. The probe records its touches in static members, which outlive each
 * instance and so are reset before counting. Order is checked on the event trace, read from a mark
 * taken just before the action.
 */
#include <gtest/gtest.h>

#include "core/Director.h"
#include "kit/SceneFrame.h"
#include "kit/SceneRegistry.h"
#include "scene/Node.h"
#include "scene/Stage.h"
#include "SessionFixture.h"
#include "start/AppDelegate.h"

using namespace engine;

namespace {

// Where the back key of the probe leads.
class FrameTarget : public FramedScene<FrameTarget> {
public:
    static constexpr const char* kClassName = "FrameTarget";
};

// A small scene on the frame: one box near the left edge, hit-tested on touch-ended.
class FrameProbe : public FramedScene<FrameProbe> {
public:
    static constexpr const char* kClassName = "FrameProbe";
    // The scene that key 6 leads to from this one, given by its class name.
    static constexpr const char* kBackKeyTarget = FrameTarget::kClassName;
    static inline int hits = 0;
    static inline Vec2 lastPoint;
    Node* box = nullptr;

protected:
    void buildScene() override {
        box = Node::create();
        box->setContentSize(Size(100, 100));
        // With the anchor in the middle the box covers x 50 to 150 and y 350 to 450 in the layer.
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(100, 400);
        addChild(box);
        changeMusic("bg_dark cartoon.mp3", 0.02f);
    }
    void onTouchEnded(Touch*, Event*) override {
        // touchPoint is already in layer coordinates here, so it can be compared with the box
        // directly, even when the layer is squeezed.
        lastPoint = touchPoint;
        if (box->getBoundingBox().containsPoint(touchPoint)) ++hits;
    }
};

class FrameTest : public SessionFixture {
protected:
    void SetUp() override {
        SceneRegistry::add(FrameProbe::kClassName, &FrameProbe::createScene);
        SceneRegistry::add(FrameTarget::kClassName, &FrameTarget::createScene);
        FrameProbe::hits = 0;
    }
    void open(int w, int h) {
        Options o = headlessOptions(w, h);
        o.scene = FrameProbe::kClassName;
        start(o);
        session->frames(1);
    }
    static SceneFrame* layer() {
        // The cast is unchecked: it holds only while the running scene has a framed layer as its
        // first child.
        return static_cast<SceneFrame*>(Director::getInstance()->getRunningScene()->getChildren().front());
    }
};

}  // namespace

TEST_F(FrameTest, CreateSceneWrapsOneSetUpInstance) {
    open(1024, 768);
    Scene* scene = Director::getInstance()->getRunningScene();
    EXPECT_EQ(scene->getName(), "FrameProbe");
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_STREQ(scene->getChildren().front()->typeName(), "FrameProbe");
    EXPECT_TRUE(hasEvent("scene run FrameProbe"));
    EXPECT_TRUE(hasEvent("music play \"bg_dark cartoon.mp3\" loop=true"));
    EXPECT_TRUE(hasEvent("music volume 0.02"));
}

TEST_F(FrameTest, WideScreenSqueezesTheLayerAndTapsStillHit) {
    for (auto [w, h, scaleX] : {std::tuple{1024, 768, 1.0f}, std::tuple{1136, 640, 0.75f}}) {
        open(w, h);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), scaleX);
        EXPECT_FLOAT_EQ(layer()->getScaleY(), 1.0f);
        // Tap where the box is drawn on screen.
        const Rect onScreen = layer()->getChildren().front()->getNodeToWorldTransform().apply(Rect(0, 0, 100, 100));
        // The tap is aimed through the node's transform, so on the squeezed layer its screen x
        // differs from 100 while the probe must still receive 100.
        const Vec2 centre(onScreen.getMidX(), onScreen.getMidY());
        const size_t mark = trace.size();
        FrameProbe::hits = 0;
        session->tap(centre);
        EXPECT_EQ(FrameProbe::hits, 1) << w << "x" << h;
        EXPECT_NEAR(FrameProbe::lastPoint.x, 100, 0.01);
        EXPECT_NEAR(FrameProbe::lastPoint.y, 400, 0.01);
        // The point is the third line the tap adds to the trace; an event logged before it would
        // shift this index.
        EXPECT_EQ(events(mark)[2], "log Vec2(100.00,400.00)");
    }
}

TEST_F(FrameTest, StandardBackKeyStopsSoundCuesAndReplacesAtOnce) {
    open(1024, 768);
    const size_t mark = trace.size();
    session->key(42);  // any other key does nothing
    EXPECT_EQ(events(mark), std::vector<std::string>{"key 42"});
    session->key(6);
    std::vector<std::string> got = events(mark + 1);
    // Asset log lines are dropped, so the five lines left show the order of the effects alone.
    got.erase(std::remove_if(got.begin(), got.end(), [](auto& l) { return l.rfind("log asset", 0) == 0; }), got.end());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "key 6");
    EXPECT_EQ(got[1], "sfx stopall");
    EXPECT_EQ(got[2], "music stop");
    EXPECT_EQ(got[3].rfind("sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=", 0), 0u) << got[3];
    EXPECT_EQ(got[4], "scene replace FrameTarget fade=0");
    // The trace names the replacement at once, but the new scene is looked for only after a frame
    // has run.
    session->frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "FrameTarget");
}

TEST_F(FrameTest, FitToScreenCoversTheDesign) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{768, 1024}, std::pair{1024, 1024}}) {
        start(headlessOptions(w, h));
        // The node has no parent to keep it alive, so the test holds the reference.
        RefPtr<Node> art = Node::create();
        SceneFrame::fitToScreen(art.get());
        const Size win = Stage::get().designSize();
        // The shorter side is measured against 768 and the longer against 1024, so a 768 x 1024
        // design gives 1 on both axes. With equal sides neither comparison holds and both divide
        // by 1024.
        const float expectX = win.width / (win.width < win.height ? 768.0f : 1024.0f);
        const float expectY = win.height / (win.width > win.height ? 768.0f : 1024.0f);
        EXPECT_FLOAT_EQ(art->getScaleX(), expectX);
        EXPECT_FLOAT_EQ(art->getScaleY(), expectY);
    }
}

TEST_F(FrameTest, SceneChangeBehindAWhiteFade) {
    open(1024, 768);
    SceneFrame::changeScene(FrameTarget::createScene(), 0.8f);
    EXPECT_EQ(events().back(), "scene replace FrameTarget fade=0.8");
    session->frames(1);
    EXPECT_FALSE(Stage::get().eventDispatcher().isTouchEnabled());
    // At 60 frames a second the 0.8 s fade takes 48 frames; with the one already run, the session
    // is just past its end and touches are accepted again.
    session->frames(48);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "FrameTarget");
    EXPECT_TRUE(Stage::get().eventDispatcher().isTouchEnabled());
}
