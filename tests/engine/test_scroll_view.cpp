// Scroll views driven through the director's real input path: dragging within the range, the
// glide back after a pull past the end, the interplay with buttons inside (a scroll cancels the
// button, a tap still selects), touches outside the view, and clipping when drawn.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "scene/Button.h"
#include "scene/ScrollView.h"
#include "scene/Sprite.h"

namespace {

using engine::InputEvent;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::ScrollView;
using engine::ui::TouchEventType;

using rendertest::queueTouch;

constexpr int kBegan = 0, kMoved = 1, kEnded = 2, kCanceled = 3;

// A vertical list as the dress-up panel has one: a 200 x 300 view at (100, 100) on a 200 x 900
// content, so it starts at (0, -600) with the content's top in view.
class ScrollViewTest : public rendertest::LayerSceneFixture {
protected:
    void SetUp() override {
        LayerSceneFixture::SetUp();
        rendertest::writePng(assets, "thumb.png", rendertest::solid(100, 60, {255, 0, 0, 255}));
        list = ScrollView::create();
        list->setContentSize(Size(200, 300));
        list->setInnerContainerSize(Size(200, 900));
        list->setDirection(ScrollView::Direction::Vertical);
        list->setScrollBarEnabled(false);
        list->setPosition(100, 100);
        layer->addChild(list, 10);
    }

    // A thumbnail button at a point of the list's content.
    Button* addThumb(Vec2 inContent, int tag) {
        Button* b = Button::create("thumb.png", "thumb.png");
        b->setPosition(inContent);
        b->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) {
            events.push_back(int(type));
            lastSender = static_cast<engine::Node*>(sender);
        });
        list->addChild(b, 0, tag);
        return b;
    }
    // One touch through a path of points, a frame each.
    void drag(std::initializer_list<Vec2> path) {
        const Vec2* p = path.begin();
        queueTouch(InputEvent::Kind::TouchBegan, *p);
        step();
        for (++p; p != path.end(); ++p) {
            queueTouch(InputEvent::Kind::TouchMoved, *p);
            step();
        }
        queueTouch(InputEvent::Kind::TouchEnded, *(path.end() - 1));
        step();
    }
    float offset() const { return list->getInnerContainerPosition().y; }

    ScrollView* list = nullptr;
    std::vector<int> events;
    engine::Node* lastSender = nullptr;
};

TEST_F(ScrollViewTest, ADragScrollsTheContentWithinItsRange) {
    EXPECT_EQ(list->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -600));

    queueTouch(InputEvent::Kind::TouchBegan, Vec2(200, 200));
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, 205));  // within the threshold: nothing moves
    step();
    EXPECT_FALSE(list->isScrolling());
    EXPECT_EQ(offset(), -600);
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, 215));  // a scroll from here on
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(260, 315));  // sideways movement is ignored
    step();
    EXPECT_TRUE(list->isScrolling());
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -500));
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, 2000));
    step();
    EXPECT_EQ(offset(), 0);  // the bottom of the content, no further
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, -2000));
    queueTouch(InputEvent::Kind::TouchEnded, Vec2(200, -2000));
    step();
    EXPECT_EQ(offset(), -600);
    EXPECT_FALSE(list->isScrolling());
    EXPECT_EQ(layerTouches, 0);  // the view swallows what it claims

    // Outside the view, or with touch off, nothing scrolls and the touch goes on below.
    drag({Vec2(50, 200), Vec2(50, 300)});
    list->setTouchEnabled(false);
    drag({Vec2(200, 200), Vec2(200, 300)});
    EXPECT_EQ(offset(), -600);
    EXPECT_EQ(layerTouches, 2);
}

TEST_F(ScrollViewTest, APullPastTheEndGlidesBackFrameByFrame) {
    list->setBounceEnabled(true);
    queueTouch(InputEvent::Kind::TouchBegan, Vec2(200, 300));
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, 290));
    queueTouch(InputEvent::Kind::TouchMoved, Vec2(200, 190));  // 100 past the top: half of it shows
    step();
    EXPECT_EQ(offset(), -650);
    queueTouch(InputEvent::Kind::TouchEnded, Vec2(200, 190));
    step();
    EXPECT_TRUE(list->isBouncingBack());
    float last = offset();
    int glideFrames = 1;
    for (; glideFrames < 60 && list->isBouncingBack(); ++glideFrames) {
        step();
        EXPECT_GE(offset(), last);
        last = offset();
    }
    EXPECT_EQ(offset(), -600);
    EXPECT_NEAR(glideFrames, 18, 1);  // 0.3 s at 60 frames a second

    // A touch during the glide stops it where it is.
    drag({Vec2(200, 300), Vec2(200, 290), Vec2(200, 190)});
    step();
    const float stopped = offset();
    queueTouch(InputEvent::Kind::TouchBegan, Vec2(200, 200));
    step(30);
    EXPECT_EQ(offset(), stopped);
    queueTouch(InputEvent::Kind::TouchEnded, Vec2(200, 200));
    step(30);
    EXPECT_EQ(offset(), -600);
}

TEST_F(ScrollViewTest, AScrollCancelsTheButtonUnderTheFingerAndATapStillSelects) {
    Button* thumb = addThumb(Vec2(100, 750), 201);  // on the screen at (200, 250)
    drag({Vec2(200, 250), Vec2(200, 255), Vec2(200, 270), Vec2(200, 370)});
    EXPECT_EQ(events, (std::vector<int>{kBegan, kMoved, kCanceled}));
    EXPECT_EQ(offset(), -500);  // the scroll went on after the cancel
    EXPECT_FALSE(thumb->isHighlighted());
    EXPECT_EQ(layerTouches, 0);

    // The thumbnail now sits at (200, 350): a tap, even a shaky one, selects it.
    events.clear();
    drag({Vec2(200, 350), Vec2(203, 353), Vec2(198, 349)});
    EXPECT_EQ(events, (std::vector<int>{kBegan, kMoved, kMoved, kEnded}));
    EXPECT_EQ(lastSender, thumb);
    EXPECT_EQ(lastSender->getTag(), 201);
    EXPECT_EQ(offset(), -500);

    // A sideways drag on a vertical list is no scroll: the button judges it as usual.
    events.clear();
    drag({Vec2(200, 350), Vec2(400, 350)});
    EXPECT_EQ(events, (std::vector<int>{kBegan, kMoved, kCanceled}));
    EXPECT_EQ(offset(), -500);
}

TEST_F(ScrollViewTest, ButtonsScrolledOutOfViewCannotBeTouched) {
    addThumb(Vec2(100, 450), 202);
    list->setInnerContainerPosition(Vec2(0, 0));  // the thumbnail is at (200, 550), above the view
    drag({Vec2(200, 550)});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(layerTouches, 1);

    list->setInnerContainerPosition(Vec2(0, -300));  // now at (200, 250), inside
    drag({Vec2(200, 250)});
    EXPECT_EQ(events, (std::vector<int>{kBegan, kEnded}));

    // Without clipping the content outside the view shows, and can be touched there.
    events.clear();
    list->setClippingEnabled(false);
    list->setInnerContainerPosition(Vec2(0, 0));
    drag({Vec2(200, 550)});
    EXPECT_EQ(events, (std::vector<int>{kBegan, kEnded}));
}

TEST_F(ScrollViewTest, AHorizontalStripUnderASqueezedLayerFollowsTheFinger) {
    // The juice scene's fruit strip: a 1024 x 170 view whose content is asked to be 1300 x 50.
    ScrollView* strip = ScrollView::create();
    strip->setDirection(ScrollView::Direction::Horizontal);
    strip->setInnerContainerSize(Size(1300, 50));
    strip->setContentSize(Size(1024, 170));
    strip->setPosition(0, 590);
    layer->addChild(strip, 10);
    layer->setScaleX(0.75f);
    EXPECT_EQ(strip->getInnerContainerSize(), Size(1300, 170));
    EXPECT_EQ(strip->getInnerContainerPosition(), Vec2(0, 0));

    Button* fruit = Button::create("thumb.png");
    strip->addChild(fruit, 0, 201);
    EXPECT_EQ(fruit->getParent(), strip->getInnerContainer());
    EXPECT_EQ(strip->getChildByTag(201), fruit);
    EXPECT_EQ(strip->getChildrenCount(), 1u);
    EXPECT_EQ(static_cast<engine::Node*>(strip)->getChildrenCount(), 1u);  // only the container

    // 75 units on the screen are 100 in the squeezed layer.
    drag({Vec2(600, 650), Vec2(590, 650), Vec2(515, 700)});
    EXPECT_EQ(strip->getInnerContainerPosition(), Vec2(-100, 0));
    drag({Vec2(600, 650), Vec2(590, 650), Vec2(0, 650)});
    EXPECT_EQ(strip->getInnerContainerPosition(), Vec2(-276, 0));  // the right end of the content
}

class ScrollViewPixelTest : public rendertest::PixelFixture {};

TEST_F(ScrollViewPixelTest, ContentWhollyOutsideTheViewIsNotDrawn) {
    constexpr engine::Color4B kRed{255, 0, 0, 255};
    rendertest::writePng(assets, "small.png", rendertest::solid(20, 20, kRed));
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(200, 300));
    view->setInnerContainerSize(Size(200, 900));
    view->setScrollBarEnabled(false);
    view->setPosition(100, 100);  // shows content y 600 to 900 at screen y 100 to 400
    scene->addChild(view);
    auto place = [&](Vec2 inContent) {
        engine::Sprite* s = engine::Sprite::create("small.png");
        s->setPosition(inContent);
        view->addChild(s);
        return s;
    };
    place(Vec2(100, 800));                                // on the screen at (200, 300)
    place(Vec2(100, 950));                                // above the view, at (200, 450)
    place(Vec2(100, 560));                                // under it, at (200, 60)
    engine::Sprite* holder = place(Vec2(60, 560));        // an empty box under the view ...
    holder->setTexture(nullptr);
    engine::Sprite* child = engine::Sprite::create("small.png");
    child->setPosition(40, 300);                          // ... whose child shows at (200, 360)
    holder->addChild(child);

    using rendertest::fromBottom;
    using rendertest::near;
    engine::Image screen;
    ASSERT_TRUE(capture(scene.get(), screen));
    EXPECT_TRUE(near(fromBottom(screen, 200, 300), kRed, 0));
    EXPECT_TRUE(near(fromBottom(screen, 200, 360), kRed, 0));
    EXPECT_TRUE(near(fromBottom(screen, 200, 450), rendertest::kClear, 0));
    EXPECT_TRUE(near(fromBottom(screen, 200, 60), rendertest::kClear, 0));

    view->setClippingEnabled(false);
    ASSERT_TRUE(capture(scene.get(), screen));
    EXPECT_TRUE(near(fromBottom(screen, 200, 450), kRed, 0));
    EXPECT_TRUE(near(fromBottom(screen, 200, 60), kRed, 0));
}

TEST_F(ScrollViewPixelTest, AChildStraddlingTheViewEdgeIsCutAtTheEdge) {
    constexpr engine::Color4B kRed{255, 0, 0, 255};
    using rendertest::fromBottom;
    using rendertest::kClear;
    using rendertest::near;
    rendertest::writePng(assets, "small.png", rendertest::solid(20, 20, kRed));
    // The view covers design [100, 300) x [100, 400); at twice the pixels, [200, 600) x [200, 800).
    for (int scale : {1, 2}) {
        installRenderer(Size(1024.0f * scale, 768.0f * scale));
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(200, 300));
        view->setInnerContainerSize(Size(200, 900));
        view->setScrollBarEnabled(false);
        view->setPosition(100, 100);
        scene->addChild(view);
        engine::Sprite* top = engine::Sprite::create("small.png");
        top->setPosition(100, 900);  // design [190, 210) x [390, 410): its upper half is outside
        view->addChild(top);
        engine::Sprite* left = engine::Sprite::create("small.png");
        left->setPosition(0, 700);  // design [90, 110) x [190, 210): its left half is outside
        view->addChild(left);

        engine::Image screen;
        ASSERT_TRUE(capture(scene.get(), screen));
        auto at = [&](int x, int y) { return fromBottom(screen, x * scale, y * scale); };
        auto lastPixelBelow = [&](int x, int y) { return fromBottom(screen, x * scale - 1, y * scale - 1); };
        EXPECT_TRUE(near(lastPixelBelow(200, 400), kRed, 0)) << scale;  // the top row inside
        EXPECT_TRUE(near(at(200, 400), kClear, 0)) << scale;             // the first row outside
        EXPECT_TRUE(near(at(100, 200), kRed, 0)) << scale;               // the left column inside
        EXPECT_TRUE(near(lastPixelBelow(100, 200), kClear, 0)) << scale;  // the column left of it
        EXPECT_TRUE(near(at(105, 195), kRed, 0)) << scale;
        EXPECT_TRUE(logs().empty()) << scale;

        // Unclipped, the halves outside show.
        view->setClippingEnabled(false);
        ASSERT_TRUE(capture(scene.get(), screen));
        EXPECT_TRUE(near(at(200, 405), kRed, 0)) << scale;
        EXPECT_TRUE(near(at(95, 200), kRed, 0)) << scale;
    }
}

}  // namespace
