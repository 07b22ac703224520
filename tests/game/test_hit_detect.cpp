// The pixel hit test of the colouring pictures: one pixel of a sprite, rendered into a 1 x 1
// target and read back inside the render queue, decides whether a point is on the picture.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "kit/HitDetectHelper.h"
#include "platform/FileUtils.h"
#include "render/HeadlessContext.h"
#include "render/Image.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "TestSupport.h"

using namespace engine;

namespace {

// A 20 x 20 picture: the left half opaque black (a hit although every colour is zero), the
// right half transparent, and one dim red pixel in the right half (a hit on any channel).
Image halfBlack() {
    Image image(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) image.pixels[(size_t(y) * 20 + size_t(x)) * 4 + 3] = 255;
    image.pixels[(size_t(20 - 1 - 5) * 20 + 15) * 4] = 40;  // (15, 5) from the bottom, premultiplied
    image.pixels[(size_t(20 - 1 - 5) * 20 + 15) * 4 + 3] = 40;
    return image;
}

class HitDetectTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setDefaultResourceRootPath(assets.path);
        TextureCache::getInstance()->removeAllTextures();
        assets.write("half.png", *encodePng(halfBlack()));
        installRenderer(Size(1024, 768));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }
    void installRenderer(Size framePixels) {
        Stage& stage = Stage::get();
        stage.view()->setFrameSize(framePixels);
        stage.setRenderer(createHeadlessRenderer(framePixels));
        if (!stage.renderer().hasPixels()) GTEST_SKIP() << "no OpenGL ES context here";
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("log ", 0) == 0) out.push_back(e.substr(4));
        return out;
    }

    TempDir assets;
};

TEST_F(HitDetectTest, PaintedPixelsHitAndTransparentOnesAndTheOutsideMiss) {
    const struct {
        Vec2 point;
        bool hit;
        const char* what;
    } cases[] = {
        {{5, 10}, true, "opaque black"},
        {{0.25f, 19.25f}, true, "the top-left corner pixel"},
        {{15, 10}, false, "transparent"},
        {{15.5f, 5.5f}, true, "a dim red pixel"},
        {{-3, 10}, false, "left of the picture"},
        {{5, 25}, false, "above the picture"},
        {{40, 40}, false, "far outside"},
    };
    // On the window's own pixel size and on others: the target sees the window's first pixel.
    for (Size frame : {Size(1024, 768), Size(2048, 1536), Size(1136, 640)}) {
        installRenderer(frame);
        RefPtr<Sprite> sprite = Sprite::create("half.png");
        sprite->setPosition(300, 200);
        for (const auto& c : cases) {
            EXPECT_EQ(HitDetectHelper::hitTest(sprite.get(), c.point), c.hit) << c.what << " on " << frame.width;
        }
    }
    EXPECT_TRUE(logs().empty());
}

// The test reads the window pixel whose corner is at the point, so at the picture's edges a
// coarse window decides over more than a unit; a mirrored picture is drawn to the other side.
TEST_F(HitDetectTest, AtThePicturesEdgesTheWindowPixelDecides) {
    const struct {
        Size frame;
        float scaleX;
        Vec2 point;
        bool hit;
    } cases[] = {
        {{256, 192}, 1, {-1.5f, 10}, true},   // a window pixel is 4 units wide: its middle is inside
        {{1024, 768}, 1, {-1.5f, 10}, false},
        {{256, 192}, 1, {-2.5f, 10}, false},
        {{1024, 768}, -1, {-5, 10}, true},   // mirrored: the black half lies left of the origin
        {{1024, 768}, -1, {5, 10}, false},
        {{1024, 768}, -1, {-15, 10}, false},
    };
    for (const auto& c : cases) {
        installRenderer(c.frame);
        RefPtr<Sprite> sprite = Sprite::create("half.png");
        sprite->setScaleX(c.scaleX);
        EXPECT_EQ(HitDetectHelper::hitTest(sprite.get(), c.point), c.hit)
            << c.point.x << " at scale " << c.scaleX << " on " << c.frame.width;
    }
}

TEST_F(HitDetectTest, TestsOnDifferentSpritesDoNotSeeEachOthersPixels) {
    assets.write("clear.png", *encodePng(Image(20, 20)));
    RefPtr<Sprite> painted = Sprite::create("half.png");
    RefPtr<Sprite> clear = Sprite::create("clear.png");
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(HitDetectHelper::hitTest(painted.get(), Vec2(5, 5)));
        EXPECT_FALSE(HitDetectHelper::hitTest(clear.get(), Vec2(5, 5)));
    }
}

TEST_F(HitDetectTest, TheSpritesGeometryIsExactlyAsItWasAfterATest) {
    RefPtr<Sprite> sprite = Sprite::create("half.png");
    sprite->setPosition(412.25f, 97.5f);
    sprite->setAnchorPoint(Vec2(0.3f, 0.7f));
    sprite->setRotationSkewX(30);
    sprite->setRotationSkewY(40);
    sprite->setSkewX(10);
    sprite->setSkewY(-5);
    sprite->setScale(2, 0.5f);
    const AffineTransform before = sprite->getNodeToParentTransform();

    // Drawn upright at its scale: the point is in scaled units, so (15, 5) is the picture's
    // (7.5, 10), on the black half, and (25, 5) its (12.5, 10), on the transparent half.
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite.get(), Vec2(15, 5)));
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite.get(), Vec2(25, 5)));

    EXPECT_EQ(sprite->getPosition(), Vec2(412.25f, 97.5f));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.3f, 0.7f));
    EXPECT_EQ(sprite->getRotationSkewX(), 30);
    EXPECT_EQ(sprite->getRotationSkewY(), 40);
    EXPECT_EQ(sprite->getSkewX(), 10);
    EXPECT_EQ(sprite->getSkewY(), -5);
    EXPECT_EQ(sprite->getScaleX(), 2);
    EXPECT_EQ(sprite->getScaleY(), 0.5f);
    const AffineTransform after = sprite->getNodeToParentTransform();
    EXPECT_EQ(std::make_tuple(after.a, after.b, after.c, after.d, after.tx, after.ty),
              std::make_tuple(before.a, before.b, before.c, before.d, before.tx, before.ty));
}

TEST_F(HitDetectTest, AHiddenSpriteNeverHits) {
    RefPtr<Sprite> sprite = Sprite::create("half.png");
    sprite->setVisible(false);
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite.get(), Vec2(5, 10)));
    sprite->setVisible(true);
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite.get(), Vec2(5, 10)));
}

TEST_F(HitDetectTest, TheHelperNodeAnswersOnlyWhatItHasReadAndOnlyFourBytes) {
    RefPtr<HitDetectHelper::HitDetectHelperNode> node = HitDetectHelper::HitDetectHelperNode::create(Vec2(3, 4));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getPixelPoint(), Vec2(3, 4));
    EXPECT_FALSE(node->getPixelRead());

    trace.clear();
    EXPECT_EQ(node->getPixelValue(3), 0);
    ASSERT_EQ(logs().size(), 1u);
    EXPECT_EQ(logs()[0].find("Assert failed: Pixel not read yet. (Classes/HitDetectHelper.cpp, getPixelValue, line "), 0u)
        << logs()[0];

    node->setPixelRead(true);
    for (int index : {4, 100, -1}) {
        trace.clear();
        EXPECT_EQ(node->getPixelValue(index), 0) << index;
        ASSERT_EQ(logs().size(), 1u);
        EXPECT_NE(logs()[0].find("Out of bounds."), std::string::npos);
    }
    trace.clear();
    for (int index = 0; index < 4; ++index) EXPECT_EQ(node->getPixelValue(index), 0);
    EXPECT_TRUE(logs().empty());
    node->reset();
    EXPECT_FALSE(node->getPixelRead());
}

// Without a GL context nothing is drawn, so nothing hits, and nothing breaks.
TEST_F(HitDetectTest, WithoutPixelsNothingHits) {
    Stage::get().setRenderer(std::make_unique<NullRenderer>());
    RefPtr<Sprite> sprite = Sprite::create("half.png");
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite.get(), Vec2(5, 10)));
    EXPECT_TRUE(logs().empty());
}

}  // namespace
