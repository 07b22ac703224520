// Bar progress timers: the visible part of the box for a midpoint, change rate and direction,
// the matching part of the picture drawn in place, and the progress actions driving it.
#include <gtest/gtest.h>

#include <limits>

#include "EngineTest.h"
#include "action/ProgressTo.h"
#include "base/JsonWriter.h"
#include "scene/ProgressTimer.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using namespace engine;
using namespace rendertest;

class ProgressTimerTest : public rendertest::AssetFixture {
protected:
    void SetUp() override {
        // The override replaces the base class's SetUp, so that one has to be called by hand.
        AssetFixture::SetUp();
        // 20 x 40: the top half red, the bottom half blue.
        engine::Image picture = rendertest::solid(20, 40, kBlue);
        rendertest::fill(picture, 0, 0, 20, 20, kRed);
        rendertest::writePng(assets, "Water_Jar.png", picture);
    }
    // Makes a new timer per call, so no state passes from one case to the next. The midpoint is a
    // fraction of the box, (0, 0) being the bottom left; a rate of 0 keeps that axis at full size.
    ProgressTimer* bar(Vec2 midpoint, Vec2 rate) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::create("Water_Jar.png"));
        timer->setType(ProgressTimer::Type::Bar);
        timer->setMidpoint(midpoint);
        timer->setBarChangeRate(rate);
        return timer;
    }
};

TEST_F(ProgressTimerTest, TheVisiblePartFollowsMidpointRateAndDirection) {
    struct Case {
        Vec2 midpoint, rate;
        bool reverse;
        float percent;
        Rect visible;
    };
    // The visible side is full * (1 - rate + rate * percent / 100), and its origin is midpoint *
    // (full - visible). For 50 percent from the centre: width 10, height 20, x = 0.5 * (20 - 10) =
    // 5, y = 0.5 * (40 - 20) = 10. Reversing mirrors the midpoint but keeps the size: 25 percent
    // upwards gives height 10 at y = 1 * (40 - 10) = 30.
    const Case cases[] = {
        {{0.5f, 0}, {0, 1}, false, 0, Rect(0, 0, 20, 0)},     // fills upwards: empty
        {{0.5f, 0}, {0, 1}, false, 50, Rect(0, 0, 20, 20)},   // the lower half
        {{0.5f, 0}, {0, 1}, false, 100, Rect(0, 0, 20, 40)},  // all of it
        {{0, 0}, {0, 1}, false, 25, Rect(0, 0, 20, 10)},      // the milk bottle's form
        {{0, 0.5f}, {1, 0}, false, 25, Rect(0, 0, 5, 40)},    // fills rightwards
        {{0.5f, 0.5f}, {1, 1}, false, 50, Rect(5, 10, 10, 20)},  // grows from the centre
        {{0.5f, 0}, {0, 1}, true, 25, Rect(0, 30, 20, 10)},   // reversed: from the top
        {{0, 0.5f}, {1, 0}, true, 25, Rect(15, 0, 5, 40)},    // reversed: from the right
    };
    for (const Case& c : cases) {
        ProgressTimer* timer = bar(c.midpoint, c.rate);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percent);
        EXPECT_EQ(timer->visibleRect(), c.visible) << c.midpoint.x << "," << c.midpoint.y << " " << c.percent;
    }
}

TEST_F(ProgressTimerTest, ItIsAPercentageDisplayWithTheSpritesBox) {
    ProgressTimer* timer = bar({0.5f, 0}, {0, 1});
    EXPECT_EQ(timer->getContentSize(), Size(20, 40));
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getPercentage(), 0);
    timer->setPercentage(150);
    EXPECT_EQ(timer->getPercentage(), 100);
    timer->setPercentage(-5);
    EXPECT_EQ(timer->getPercentage(), 0);
    // NaN compares false with every number, so a plain range check may let it through; the
    // percentage must still read 0.
    timer->setPercentage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(timer->getPercentage(), 0);

    timer->setPercentage(37.5f);
    engine::JsonWriter out;
    out.beginObject();
    timer->writeDumpFields(out);
    out.endObject();
    EXPECT_EQ(out.str(), R"({"percent":37.5})");
    EXPECT_EQ(timer->assetFile(), "Water_Jar.png");
    EXPECT_EQ(ProgressTimer::create(nullptr)->getContentSize(), Size(0, 0));

    // The progress actions drive it, in scheduler time.
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(timer);
    engine::Director::getInstance()->runWithScene(scene.get());
    step();
    timer->setPercentage(0);
    timer->runAction(engine::ProgressTo::create(1.0f, 100));
    // Thirty frames are half of the one-second action. A single frame moves the bar by about 1.7
    // percent, hence the tolerance of 2.
    step(30);
    EXPECT_NEAR(timer->getPercentage(), 50, 2);
    // That makes 61 frames, one more than the action lasts, so the end value must be exact.
    step(31);
    EXPECT_EQ(timer->getPercentage(), 100);
    timer->runAction(engine::ProgressFromTo::create(0.5f, 100, 0));
    step(31);
    EXPECT_EQ(timer->getPercentage(), 0);
}

class ProgressTimerPixelTest : public rendertest::PixelFixture {};

TEST_F(ProgressTimerPixelTest, AnUpwardBarShowsTheBottomOfItsPictureInPlace) {
    engine::Image picture = rendertest::solid(20, 40, kBlue);
    rendertest::fill(picture, 0, 0, 20, 20, kRed);  // top half red
    rendertest::writePng(assets, "Water_Jar.png", picture);
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("Water_Jar.png"));
    timer->setMidpoint(Vec2(0.5f, 0));
    timer->setBarChangeRate(Vec2(0, 1));
    timer->setPosition(10, 20);  // fills the 20 x 40 target
    engine::RenderTexture* rt = engine::RenderTexture::create(20, 40);
    // The clear wipes the previous level, so each image returned shows one percentage alone.
    auto drawAt = [&](float percent) {
        timer->setPercentage(percent);
        rt->beginWithClear(0, 0, 0, 0);
        timer->visit(*renderer, engine::AffineTransform::identity());
        rt->end();
        return rt->readPixels();
    };
    const engine::Image empty = drawAt(0);
    EXPECT_EQ(empty.pixels, std::vector<uint8_t>(empty.pixels.size(), 0));

    // The samples lie on both sides of the edge at row 20. If the picture were squeezed into the
    // visible part instead of cut, row 18 would be red.
    const engine::Image half = drawAt(50);
    EXPECT_TRUE(near(fromBottom(half, 10, 2), kBlue, 0));   // the picture's own bottom half
    EXPECT_TRUE(near(fromBottom(half, 10, 18), kBlue, 0));
    EXPECT_TRUE(near(fromBottom(half, 10, 22), kClear, 0));
    EXPECT_TRUE(near(fromBottom(half, 10, 38), kClear, 0));

    const engine::Image full = drawAt(100);
    EXPECT_TRUE(near(fromBottom(full, 10, 2), kBlue, 0));
    EXPECT_TRUE(near(fromBottom(full, 10, 38), kRed, 0));

    // The timer's opacity fades the bar (the milk level starts at opacity 0).
    timer->setOpacity(0);
    // At 100 percent the whole box is visible, so only the opacity can leave this pixel clear.
    const engine::Image hidden = drawAt(100);
    EXPECT_TRUE(near(fromBottom(hidden, 10, 2), kClear, 0));
}

}  // namespace
