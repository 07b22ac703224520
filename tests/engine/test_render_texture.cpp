// Render textures: clearing, showing the content upright, auto-draw, saving as a PNG with
// straight alpha and reading it back, and the empty render texture of zero size.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace {

using namespace engine;
using namespace rendertest;

class RenderTextureTest : public rendertest::PixelFixture {
protected:
    // Draws with plain begin(), which asks for no clear, so the nodes go on top of what the
    // texture already holds. The identity parent transform makes each node's position count in the
    // texture's own space, from its bottom-left corner.
    void draw(RenderTexture* rt, std::initializer_list<engine::Node*> nodes) {
        rt->begin();
        for (engine::Node* n : nodes) n->visit(*renderer, AffineTransform::identity());
        rt->end();
    }
};

TEST_F(RenderTextureTest, StartsTransparentAndClearsToAStraightColour) {
    RenderTexture* rt = RenderTexture::create(6, 4);
    EXPECT_EQ(rt->getContentSize(), Size(6, 4));
    EXPECT_EQ(rt->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Image fresh = rt->readPixels();
    ASSERT_EQ(fresh.width, 6);
    ASSERT_EQ(fresh.height, 4);
    // Four bytes a pixel, 6 x 4 x 4 = 96 in all, and each must be exactly zero.
    EXPECT_EQ(fresh.pixels, std::vector<uint8_t>(6 * 4 * 4, 0));

    // The colour is given straight but stored premultiplied: 0.5 x 255 rounds to 128 for alpha,
    // and full red times that alpha is 128 too.
    rt->clear(1, 0, 0, 0.5f);
    EXPECT_TRUE(near(fromBottom(rt->readPixels(), 3, 2), {128, 0, 0, 128}));
    // Nothing is drawn between the two calls, so the blue can only come from the clear itself,
    // which replaces the half-transparent red.
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    EXPECT_TRUE(near(fromBottom(rt->readPixels(), 0, 0), kBlue, 0));
}

TEST_F(RenderTextureTest, ItsContentIsShownUprightWithTheNodesTintAndOpacity) {
    Image picture = solid(10, 10, kBlue);
    rendertest::fill(picture, 0, 0, 10, 5, kRed);  // top half red
    rendertest::writePng(assets, "topred.png", picture);
    Sprite* s = Sprite::create("topred.png");
    s->setAnchorPoint(Vec2(0, 0));
    RenderTexture* inner = RenderTexture::create(10, 10);
    draw(inner, {s});
    // fill() counts rows from the top and fromBottom() from the bottom: height 8 of 10 is row 1
    // from the top, inside the red rows 0 to 4.
    EXPECT_TRUE(near(fromBottom(inner->readPixels(), 5, 8), kRed, 0));

    inner->setPosition(15, 10);  // centred: covers [10, 20) x [5, 15)
    inner->setOpacity(128);
    inner->setColor({255, 255, 0});
    RenderTexture* outer = RenderTexture::create(30, 20);
    draw(outer, {inner});
    const Image out = outer->readPixels();
    // The box starts at y = 5, so y = 13 is the inner row 8 (red) and y = 7 the inner row 2
    // (blue). Yellow keeps red and takes away blue's only channel; opacity 128 then scales colour
    // and alpha, so the blue half turns into half-transparent black.
    EXPECT_TRUE(near(fromBottom(out, 15, 13), {128, 0, 0, 128}));  // the red half on top
    EXPECT_TRUE(near(fromBottom(out, 15, 7), {0, 0, 0, 128}));    // blue times a yellow tint
    EXPECT_TRUE(near(fromBottom(out, 5, 10), kClear, 0));
}

TEST_F(RenderTextureTest, AutoDrawRedrawsItsChildrenIntoItAtEachVisit) {
    rendertest::writePng(assets, "dot.png", solid(2, 2, kRed));
    RefPtr<RenderTexture> rt = RenderTexture::create(10, 10);
    rt->setAutoDraw(true);
    // This clear runs before each redraw. Without it the dot of the first visit would still be at
    // (2, 2) after the second.
    rt->setAutoClearColor(engine::Color4F{0, 0, 0, 0});
    Sprite* dot = Sprite::create("dot.png");
    dot->setPosition(2, 2);
    rt->addChild(dot);
    RenderTexture* screen = RenderTexture::create(10, 10);
    // Visiting the texture is what makes it redraw its child: the test never calls begin() on it,
    // and reads its pixels rather than the screen's.
    draw(screen, {rt.get()});
    EXPECT_TRUE(near(fromBottom(rt->readPixels(), 2, 2), kRed, 0));
    dot->setPosition(7, 7);
    draw(screen, {rt.get()});
    const Image moved = rt->readPixels();
    EXPECT_TRUE(near(fromBottom(moved, 7, 7), kRed, 0));
    EXPECT_TRUE(near(fromBottom(moved, 2, 2), kClear, 0));
}

TEST_F(RenderTextureTest, SavedAsAPngWithStraightAlphaThatReadsBackTheSame) {
    rendertest::writePng(assets, "half.png", solid(4, 8, {255, 0, 0, 128}));
    rendertest::writePng(assets, "blue.png", solid(4, 8, kBlue));
    Sprite* half = Sprite::create("half.png");
    half->setAnchorPoint(Vec2(0, 0));
    Sprite* blue = Sprite::create("blue.png");
    blue->setAnchorPoint(Vec2(0, 0));
    // The two 4-wide sprites stand side by side and fill the 8 x 8 texture, one half translucent
    // and one opaque.
    blue->setPosition(4, 0);
    RenderTexture* rt = RenderTexture::create(8, 8);
    draw(rt, {half, blue});
    const Image content = rt->readPixels();

    ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(writable.entries(), std::vector<std::string>{"Image_Save.png"});  // no temporary left
    const auto raw = rendertest::rawPngPixels(writable.read("Image_Save.png"));
    ASSERT_EQ(raw.size(), 8u * 8u * 4u);
    // The first pixel is in the translucent half. The texture holds its red as 128, premultiplied;
    // the file must hold 128 x 255 / 128 = 255 beside the same alpha.
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 128}));

    // Shown again, the file gives back the same premultiplied pixels.
    engine::FileUtils::getInstance()->setSearchPaths({writable.path});
    Sprite* saved = Sprite::create("Image_Save.png");
    saved->setAnchorPoint(Vec2(0, 0));
    RenderTexture* copy = RenderTexture::create(8, 8);
    draw(copy, {saved});
    // Compared byte for byte: loading multiplies 255 by 128 / 255 and gets 128 again.
    EXPECT_EQ(copy->readPixels().pixels, content.pixels);

    // Saved again with other content, a new sprite shows the new picture.
    rt->clear(0, 0, 1, 1);
    ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
    // The name was already loaded once above, so a picture remembered from then would show
    // translucent red at (1, 1) instead of blue.
    Sprite* again = Sprite::create("Image_Save.png");
    again->setAnchorPoint(Vec2(0, 0));
    RenderTexture* copy2 = RenderTexture::create(8, 8);
    draw(copy2, {again});
    EXPECT_TRUE(near(fromBottom(copy2->readPixels(), 1, 1), kBlue, 0));
}

TEST_F(RenderTextureTest, WhatIsDrawnIntoAZeroSizeRenderTextureGoesNowhere) {
    rendertest::writePng(assets, "red.png", solid(8, 8, kRed));
    RenderTexture* outer = RenderTexture::create(8, 8);
    RenderTexture* empty = RenderTexture::create(0, 8);
    Sprite* s = Sprite::create("red.png");
    s->setAnchorPoint(Vec2(0, 0));
    outer->begin();
    // The empty texture must still take over as the target. If its begin did nothing, the green
    // clear and the red sprite would both land in the outer texture, which is read at the end.
    empty->beginWithClear(0, 1, 0, 1);
    s->visit(*renderer, AffineTransform::identity());
    empty->end();
    outer->end();
    EXPECT_TRUE(near(fromBottom(outer->readPixels(), 4, 4), kClear, 0));
}

// Without pixels too: a zero-size render texture is an empty node, logged once.
class EmptyRenderTextureTest : public rendertest::AssetFixture {};

TEST_F(EmptyRenderTextureTest, AZeroSizeRenderTextureLogsOnceAndIsAnEmptyNode) {
    // Both sides zero, one side zero, and one negative: a single bad side is enough to make the
    // whole size 0 x 0.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 10}, std::pair{10, -1}}) {
        trace.clear();
        RenderTexture* rt = RenderTexture::create(w, h);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(logs(), std::vector<std::string>{"render texture of " + std::to_string(w) + "x" +
                                                   std::to_string(h) + " pixels cannot be made: it stays empty"});
        EXPECT_TRUE(rt->isEmpty());
        EXPECT_EQ(rt->getContentSize(), Size(0, 0));
        rt->beginWithClear(1, 1, 1, 1);
        rt->end();
        rt->end();  // an extra end() pops nothing
        rt->clear(0, 0, 0, 0);
        // One begin and two ends must leave the target stack at zero, neither unbalanced nor below
        // it.
        EXPECT_EQ(engine::Stage::get().renderer().getTargetDepth(), 0u);
        EXPECT_TRUE(rt->readPixels().empty());
        // Emptied again so that the log compared below holds the save's message alone.
        trace.clear();
        EXPECT_FALSE(rt->saveToFile("x.png"));
        EXPECT_EQ(logs(), std::vector<std::string>{"render texture: \"x.png\" not saved: the render texture has no size"});
    }
    // A real one under the null renderer has its size but no pixels to save.
    RenderTexture* rt = RenderTexture::create(4, 4);
    EXPECT_EQ(rt->getContentSize(), Size(4, 4));
    trace.clear();
    EXPECT_FALSE(rt->saveToFile("x.png"));
    EXPECT_EQ(logs(), std::vector<std::string>{"render texture: \"x.png\" not saved: no pixels without an OpenGL ES context"});
    // Covers all four refused saves, the three in the loop and the last one: none may leave a file
    // behind.
    EXPECT_TRUE(writable.entries().empty());
}

}  // namespace
