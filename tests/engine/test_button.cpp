// Push buttons driven through the director's real input path: the touch phases they report,
// the picture of each state, world-space hit tests under a squeezed layer, and what they let
// through to the listeners below.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "scene/Button.h"

namespace {

using engine::InputEvent;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::TouchEventType;

using rendertest::queueTouch;

constexpr int kBegan = 0, kMoved = 1, kEnded = 2, kCanceled = 3;

class ButtonTest : public rendertest::LayerSceneFixture {
protected:
    void SetUp() override {
        LayerSceneFixture::SetUp();
        rendertest::writePng(assets, "up.png", rendertest::solid(100, 50, {255, 0, 0, 255}));
        rendertest::writePng(assets, "down.png", rendertest::solid(100, 50, {0, 255, 0, 255}));
        rendertest::writePng(assets, "off.png", rendertest::solid(100, 50, {90, 90, 90, 255}));
    }

    Button* addButton(Vec2 at) {
        Button* b = Button::create("up.png", "down.png", "off.png");
        b->setPosition(at);
        b->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) {
            senders.push_back(sender);
            events.push_back(int(type));
        });
        layer->addChild(b);
        return b;
    }
    void tap(Vec2 at) {
        queueTouch(InputEvent::Kind::TouchBegan, at);
        queueTouch(InputEvent::Kind::TouchEnded, at);
        step();
    }

    std::vector<int> events;
    std::vector<engine::Ref*> senders;
};

TEST_F(ButtonTest, ATapInsideBeginsAndEndsAndIsSwallowed) {
    Button* b = addButton(Vec2(300, 200));
    EXPECT_EQ(b->getContentSize(), Size(100, 50));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    tap(Vec2(340, 220));
    EXPECT_EQ(events, (std::vector<int>{kBegan, kEnded}));
    EXPECT_EQ(senders, (std::vector<engine::Ref*>{b, b}));
    EXPECT_EQ(layerTouches, 0);

    events.clear();
    tap(Vec2(360, 200));  // beside it: the touch goes on to the layer
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(layerTouches, 1);
}

TEST_F(ButtonTest, LeavingTheBoxCancelsAndThePressedPictureShowsOnlyWhileHeldInside) {
    Button* b = addButton(Vec2(300, 200));
    EXPECT_EQ(b->assetFile(), "up.png");
    queueTouch(InputEvent::Kind::TouchBegan, Vec2(300, 200));
    step();
    EXPECT_EQ(b->assetFile(), "down.png");
    EXPECT_TRUE(b->isHighlighted());
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(500, 200));
    step();
    EXPECT_EQ(b->assetFile(), "up.png");
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(310, 205));  // back inside
    step();
    EXPECT_EQ(b->assetFile(), "down.png");
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(500, 200));
    queueTouch(InputEvent::Kind::TouchEnded, Vec2(500, 200));
    step();
    EXPECT_EQ(events, (std::vector<int>{kBegan, kMoved, kMoved, kMoved, kCanceled}));
    EXPECT_EQ(b->assetFile(), "up.png");
    EXPECT_EQ(layerTouches, 0);
}

TEST_F(ButtonTest, ADisabledButtonShowsItsPictureAndLetsTouchesThrough) {
    Button* b = addButton(Vec2(300, 200));
    b->setEnabled(false);
    EXPECT_EQ(b->assetFile(), "off.png");
    tap(Vec2(300, 200));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(layerTouches, 1);

    // Disabled while held: the press ends without a word.
    b->setEnabled(true);
    queueTouch(InputEvent::Kind::TouchBegan, Vec2(300, 200));
    step();
    b->setEnabled(false);
    queueTouch(InputEvent::Kind::TouchEnded, Vec2(300, 200));
    step();
    EXPECT_EQ(events, std::vector<int>{kBegan});

    // Without a disabled picture the normal one shows.
    Button* plain = Button::create("up.png");
    plain->setEnabled(false);
    EXPECT_EQ(plain->assetFile(), "up.png");
}

TEST_F(ButtonTest, HitsAreTestedInWorldSpaceUnderASqueezedLayer) {
    layer->setScaleX(0.75f);  // the wide-screen rule: about the window's centre
    addButton(Vec2(300, 200));
    // The box [250, 350] of the layer lies at [353, 428] on the screen.
    tap(Vec2(260, 200));
    EXPECT_TRUE(events.empty());
    tap(Vec2(360, 200));
    EXPECT_EQ(events, (std::vector<int>{kBegan, kEnded}));

    // Invisible (itself or through a parent) or collapsed to scale 0: nothing to touch.
    events.clear();
    layer->setVisible(false);
    tap(Vec2(360, 200));
    layer->setVisible(true);
    layer->setScale(0);
    tap(Vec2(512, 384));
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, TheCallbackMayRemoveTheButton) {
    Button* b = addButton(Vec2(300, 200));
    b->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) {
        events.push_back(int(type));
        if (type == TouchEventType::ENDED) static_cast<Button*>(sender)->removeFromParent();
    });
    tap(Vec2(300, 200));
    EXPECT_EQ(events, (std::vector<int>{kBegan, kEnded}));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    tap(Vec2(300, 200));
    EXPECT_EQ(layerTouches, 1);
}

TEST_F(ButtonTest, AMissingPictureMakesAButtonOfNoSize) {
    Button* b = addButton(Vec2(300, 200));
    b->loadTextures("gone.png");
    EXPECT_EQ(b->getContentSize(), Size(0, 0));
    tap(Vec2(300, 200));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(logs(), std::vector<std::string>{"asset missing: \"gone.png\""});
}

}  // namespace
