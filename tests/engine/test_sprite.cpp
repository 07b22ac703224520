// Sprites: the content size follows the picture shown, the rest of the node's state is kept
// through picture changes, a missing picture leaves an empty sprite, and the frame-animation
// and flip actions drive a sprite through their interfaces.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "action/ActionInstants.h"
#include "action/Animation.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using engine::BlendFunc;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using rendertest::solid;

// Gives each test two pictures whose widths and heights all differ, so a stale size or swapped
// sides would show.
class SpriteTest : public rendertest::AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        rendertest::writePng(assets, "small.png", solid(10, 20, {255, 0, 0, 255}));
        rendertest::writePng(assets, "big.png", solid(40, 30, {0, 0, 255, 255}));
    }
};

TEST_F(SpriteTest, ANewPictureResizesTheSpriteAndKeepsEverythingElse) {
    Sprite* s = Sprite::create("small.png");
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->assetFile(), "small.png");
    s->setPosition(100, 50);
    s->setScale(2, 0.5f);
    s->setRotation(30);
    s->setColor({166, 166, 166});
    s->setOpacity(254);
    s->setFlippedX(true);
    s->setBlendFunc(BlendFunc::ADDITIVE);

    // Changes only the picture. The values set above differ from one another and from plain
    // defaults, so one that was reset or mixed up would be caught below.
    s->setTexture("big.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 40, 30));
    EXPECT_EQ(s->assetFile(), "big.png");
    EXPECT_EQ(s->getPosition(), Vec2(100, 50));
    EXPECT_EQ(s->getScaleX(), 2);
    EXPECT_EQ(s->getRotation(), 30);
    EXPECT_EQ(s->getColor(), (engine::Color3B{166, 166, 166}));
    EXPECT_EQ(s->getOpacity(), 254);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
    // A turned sprite has a larger upright box, so the rotation is taken out before the box is
    // compared.
    s->setRotation(0);
    // The 40 x 30 picture scaled by 2 and 0.5 is 80 x 15. The anchor is the middle, so the corner
    // is at 100 - 40 = 60 and 50 - 7.5 = 42.5.
    EXPECT_EQ(s->getBoundingBox(), Rect(60, 42.5f, 80, 15));

    s->setTextureRect(Rect(5, 5, 8, 6));
    EXPECT_EQ(s->getContentSize(), Size(8, 6));
    // Also replaces the 8 x 6 part chosen above: a new texture is shown whole.
    s->setTexture(engine::TextureCache::getInstance()->addImage("small.png"));
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    EXPECT_EQ(s->assetFile(), "small.png");

    // The sprite takes the size of the part, not that of the 10 x 20 texture.
    Sprite* part = Sprite::createWithTexture(s->getTexture(), Rect(0, 0, 4, 5));
    EXPECT_EQ(part->getContentSize(), Size(4, 5));
    EXPECT_TRUE(logs().empty());
}

TEST_F(SpriteTest, AMissingPictureLeavesAnEmptySpriteAndOneLogLine) {
    Sprite* s = Sprite::create("gone.png");
    // Creation does not fail on a missing file, so callers get a node they can place and fill
    // later.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->assetFile(), "gone.png");  // what the game asked for, for the dump
    EXPECT_EQ(logs(), std::vector<std::string>{"asset missing: \"gone.png\""});
    s->setPosition(10, 10);
    // Only the size is compared, since the box still has a position.
    EXPECT_EQ(s->getBoundingBox().size, Size(0, 0));
    // It can still show a picture later.
    s->setTexture("small.png");
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    // A null texture empties the sprite again, and the count at the end shows that this logs
    // nothing.
    s->setTexture(nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));

    Sprite* blank = Sprite::create();
    EXPECT_EQ(blank->getContentSize(), Size(0, 0));
    EXPECT_EQ(blank->assetFile(), "");
    // Still the one line for gone.png: a sprite made without a file is not an error.
    EXPECT_EQ(logs().size(), 1u);
}

TEST_F(SpriteTest, FrameAnimationsAndFlipsDriveTheSprite) {
    engine::Scene* scene = engine::Scene::create();
    Sprite* s = Sprite::create("small.png");
    scene->addChild(s);
    // The sprite has to be in the running scene, or its actions would not advance.
    engine::Director::getInstance()->runWithScene(scene);
    step(1);
    s->runAction(engine::Animate::create(engine::Animation::create({"big.png", "small.png", "big.png"}, 0.1f)));
    // Runs beside the animation, and the picture changes do not undo it.
    s->runAction(engine::FlipY::create(true));
    step(1);
    EXPECT_EQ(s->assetFile(), "big.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    EXPECT_TRUE(s->isFlippedY());
    // Six more steps pass one 0.1 s frame, so the second picture shows, and six after that bring
    // the third. The size follows each time.
    step(6);
    EXPECT_EQ(s->currentFrameFile(), "small.png");
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    step(6);
    EXPECT_EQ(s->assetFile(), "big.png");
}

class SpritePixelTest : public rendertest::PixelFixture {};

TEST_F(SpritePixelTest, AnEmptySpriteDrawsNothing) {
    Sprite* gone = Sprite::create("gone.png");
    Sprite* blank = Sprite::create();
    engine::RenderTexture* rt = engine::RenderTexture::create(8, 8);
    rt->begin();
    // Visited directly with an identity transform, so neither sprite needs a scene.
    gone->visit(*renderer, engine::AffineTransform::identity());
    blank->visit(*renderer, engine::AffineTransform::identity());
    rt->end();
    renderer->render();
    // Read after render, so draws held back until then would be counted too.
    EXPECT_EQ(renderer->getDrawCallCount(), 0u);
}

}  // namespace
