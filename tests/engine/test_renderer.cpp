// The GL renderer, pixel by pixel: transforms, tint and opacity on premultiplied alpha, blend
// functions, batching, clip rectangles, the screen headless, screenshots, a one-pixel read-back
// through a custom command, and textures outliving their renderer. Also the null renderer.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

#include "EngineTest.h"
#include "core/Screenshot.h"
#include "platform/FileUtils.h"
#include "render/GLRenderer.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace {

using namespace engine;
using namespace rendertest;

class RendererTest : public rendertest::PixelFixture {
protected:
    // Draws nodes into a fresh transparent render texture and reads it back.
    Image drawInto(int w, int h, std::initializer_list<engine::Node*> nodes) {
        RenderTexture* rt = RenderTexture::create(w, h);
        rt->beginWithClear(0, 0, 0, 0);
        for (engine::Node* n : nodes) n->visit(*renderer, AffineTransform::identity());
        rt->end();
        return rt->readPixels();
    }
};

TEST_F(RendererTest, ATintedRotatedScaledSpriteLandsWhereItsTransformSays) {
    // 20 x 10: left half red, right half blue, the top two rows green.
    Image picture = solid(20, 10, kRed);
    rendertest::fill(picture, 10, 0, 20, 10, kBlue);
    rendertest::fill(picture, 0, 0, 20, 2, kGreen);
    rendertest::writePng(assets, "halves.png", picture);

    Sprite* s = Sprite::create("halves.png");
    s->setPosition(50, 50);
    s->setScale(3);
    s->setRotation(90);  // clockwise: the picture's right points down, its top to the right
    s->setColor({128, 255, 255});
    s->setOpacity(128);
    const Image out = drawInto(100, 100, {s});
    ASSERT_EQ(out.width, 100);

    // Tint times picture, premultiplied by the opacity.
    EXPECT_TRUE(near(fromBottom(out, 50, 65), {64, 0, 0, 128}));   // red, above the centre
    EXPECT_TRUE(near(fromBottom(out, 50, 35), {0, 0, 128, 128}));  // blue, below it
    EXPECT_TRUE(near(fromBottom(out, 62, 65), {0, 128, 0, 128}));  // the top rows, to the right
    // The box is 30 wide and 60 tall around (50, 50): [35, 65) x [20, 80).
    EXPECT_TRUE(near(fromBottom(out, 35, 65), {64, 0, 0, 128}));
    EXPECT_TRUE(near(fromBottom(out, 34, 65), kClear, 0));
    EXPECT_TRUE(near(fromBottom(out, 50, 79), {64, 0, 0, 128}));
    EXPECT_TRUE(near(fromBottom(out, 50, 80), kClear, 0));
    EXPECT_TRUE(near(fromBottom(out, 50, 20), {0, 0, 128, 128}));
    EXPECT_TRUE(near(fromBottom(out, 50, 19), kClear, 0));
    EXPECT_TRUE(near(fromBottom(out, 65, 50), kClear, 0));

    // A parent's transform applies too: a skewed, moved parent carries the sprite along.
    engine::Node* parent = engine::Node::create();
    parent->setPosition(10, 0);
    Sprite* child = Sprite::create("halves.png");
    child->setAnchorPoint(Vec2(0, 0));
    parent->addChild(child);
    parent->setSkewX(45);  // x += y
    const Image skewed = drawInto(60, 20, {parent});
    EXPECT_TRUE(near(fromBottom(skewed, 12, 1), kRed));     // bottom row starts at x = 10
    EXPECT_TRUE(near(fromBottom(skewed, 9, 1), kClear, 0));
    EXPECT_TRUE(near(fromBottom(skewed, 20, 8), kGreen));   // top rows start at x = 19
    EXPECT_TRUE(near(fromBottom(skewed, 17, 8), kClear, 0));
}

TEST_F(RendererTest, FlipsMirrorThePictureInsideItsBox) {
    // 2 x 2 quarters: top-left red, top-right green, bottom-left blue, bottom-right white.
    Image picture = solid(8, 8, kWhite);
    rendertest::fill(picture, 0, 0, 4, 4, kRed);
    rendertest::fill(picture, 4, 0, 8, 4, kGreen);
    rendertest::fill(picture, 0, 4, 4, 8, kBlue);
    rendertest::writePng(assets, "quarters.png", picture);
    const struct {
        bool x, y;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    for (const auto& c : cases) {
        Sprite* s = Sprite::create("quarters.png");
        s->setAnchorPoint(Vec2(0, 0));
        s->setFlippedX(c.x);
        s->setFlippedY(c.y);
        const Image out = drawInto(8, 8, {s});
        EXPECT_TRUE(near(fromBottom(out, 1, 6), c.topLeft)) << c.x << c.y;
        EXPECT_TRUE(near(fromBottom(out, 6, 6), c.topRight)) << c.x << c.y;
        EXPECT_TRUE(near(fromBottom(out, 1, 1), c.bottomLeft)) << c.x << c.y;
        EXPECT_TRUE(near(fromBottom(out, 6, 1), c.bottomRight)) << c.x << c.y;
    }
}

TEST_F(RendererTest, TheEraseBlendRemovesPaintUnderItsShapeWhateverItsColour) {
    rendertest::writePng(assets, "brush.png", solid(10, 10, kWhite));
    rendertest::writePng(assets, "soft.png", solid(10, 10, {255, 255, 255, 128}));
    RenderTexture* paint = RenderTexture::create(40, 40);
    paint->clear(0, 1, 0, 1);

    Sprite* eraser = Sprite::create("brush.png");
    eraser->setPosition(10, 10);
    eraser->setColor({122, 82, 177});
    eraser->setBlendFunc(BlendFunc::ERASE);
    Sprite* soft = Sprite::create("soft.png");
    soft->setPosition(30, 30);
    soft->setBlendFunc(BlendFunc::ERASE);
    paint->begin();
    eraser->visit(*renderer, AffineTransform::identity());
    soft->visit(*renderer, AffineTransform::identity());
    paint->end();
    const Image out = paint->readPixels();

    EXPECT_TRUE(near(fromBottom(out, 10, 10), kClear, 0));
    EXPECT_TRUE(near(fromBottom(out, 30, 30), {0, 127, 0, 127}));  // half of the paint is left
    EXPECT_TRUE(near(fromBottom(out, 20, 20), kGreen, 0));
    EXPECT_TRUE(near(fromBottom(out, 2, 38), kGreen, 0));
}

TEST_F(RendererTest, ConsecutiveQuadsWithOneTextureAndBlendAreOneDrawCall) {
    rendertest::writePng(assets, "a.png", solid(4, 4, kRed));
    rendertest::writePng(assets, "b.png", solid(4, 4, kBlue));
    enum Kind { A, B, AAdditive, Rect };
    const struct {
        const char* what;
        std::vector<Kind> sprites;
        unsigned drawCalls;
    } cases[] = {
        {"one texture", std::vector<Kind>(40, A), 1},
        {"alternating textures", {A, B, A, B, A, B, A, B, A, B}, 10},
        {"a blend change in between", {A, A, A, AAdditive, A, A}, 3},
        {"solid rectangles batch too", {Rect, Rect, Rect, A, A, Rect}, 3},
        {"more quads than 16-bit indices reach", std::vector<Kind>(20000, A), 2},
    };
    for (const auto& c : cases) {
        RenderTexture* rt = RenderTexture::create(32, 32);
        rt->begin();
        for (Kind k : c.sprites) {
            if (k == Rect) {
                renderer->drawSolidRect(AffineTransform::identity(), Size(3, 3), kWhite);
                continue;
            }
            Sprite* s = Sprite::create(k == B ? "b.png" : "a.png");
            if (k == AAdditive) s->setBlendFunc(BlendFunc::ADDITIVE);
            s->setPosition(16, 16);
            s->visit(*renderer, AffineTransform::identity());
        }
        rt->end();
        renderer->render();
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawCalls) << c.what;
    }
}

// Marks every time its draw's custom command ran, with the pixel it read at (0, 0).
class PixelProbe : public engine::Node {
public:
    static PixelProbe* create() { return engine::autoreleased(new PixelProbe()); }
    void draw(engine::Renderer& r, const AffineTransform&) override {
        r.addCustomCommand([this, &r] {
            r.readPixels(0, 0, 1, 1, pixel);
            ++reads;
        });
    }
    uint8_t pixel[4] = {};
    int reads = 0;
};

// The pixel test of a colouring picture: the sprite's pixel at `point` (from its bottom-left
// corner, in scaled units) is drawn into a 1 x 1 target that sees the window's pixel (0, 0),
// and read back by a command queued after it.
class PixelHitTest : public RendererTest {
protected:
    bool hitTest(Sprite* sprite, Vec2 point) {
        if (!target) {
            target = RenderTexture::create(1, 1);
            const Size win = engine::Stage::get().designSize();
            target->setKeepMatrix(true);
            target->setVirtualViewport(Vec2(0, 0), Rect(0, 0, win.width, win.height),
                                       Rect(Vec2(0, 0), renderer->getFramePixels()));
            target->setAutoDraw(false);
            probe = PixelProbe::create();
        }
        probe->reads = 0;
        target->beginWithClear(0, 0, 0, 0);
        const Vec2 position = sprite->getPosition(), anchor = sprite->getAnchorPoint();
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(-point.x, -point.y);
        sprite->visit(*renderer, AffineTransform::identity());
        probe->visit(*renderer, AffineTransform::identity());
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(position);
        target->end();
        renderer->render();
        EXPECT_EQ(probe->reads, 1);
        return probe->pixel[0] || probe->pixel[1] || probe->pixel[2] || probe->pixel[3];
    }
    RefPtr<RenderTexture> target;
    RefPtr<PixelProbe> probe;
};

TEST_F(PixelHitTest, AOnePixelReadBackAfterAForcedExecutionSeesTheSpritesPixel) {
    // Left half opaque black (a hit although every colour is zero), right half transparent.
    Image picture = solid(20, 20, {0, 0, 0, 0});
    rendertest::fill(picture, 0, 0, 10, 20, {0, 0, 0, 255});
    rendertest::writePng(assets, "part.png", picture);
    for (Size frame : {Size(1024, 768), Size(2048, 1536), Size(800, 600)}) {
        target.reset();
        installRenderer(frame);
        RefPtr<Sprite> sprite = Sprite::create("part.png");
        sprite->setPosition(300, 200);
        EXPECT_TRUE(hitTest(sprite.get(), Vec2(5, 10))) << frame.width;
        EXPECT_FALSE(hitTest(sprite.get(), Vec2(15, 10))) << frame.width;  // not the last one's pixel
        EXPECT_FALSE(hitTest(sprite.get(), Vec2(-5, 10))) << frame.width;  // outside
        EXPECT_TRUE(hitTest(sprite.get(), Vec2(2, 18))) << frame.width;
        EXPECT_FALSE(hitTest(sprite.get(), Vec2(40, 40))) << frame.width;
        // Drawn with its scale: the point is divided by it.
        sprite->setScale(2);
        EXPECT_TRUE(hitTest(sprite.get(), Vec2(15, 10))) << frame.width;
        EXPECT_FALSE(hitTest(sprite.get(), Vec2(25, 10))) << frame.width;
        // The sprite is as it was.
        EXPECT_EQ(sprite->getPosition(), Vec2(300, 200));
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
}

TEST_F(RendererTest, HeadlessTheScreenIsDroppedButRenderTexturesAlwaysDraw) {
    rendertest::writePng(assets, "red.png", solid(100, 100, kRed));
    engine::Scene* scene = engine::Scene::create();
    Sprite* onScreen = Sprite::create("red.png");
    onScreen->setPosition(256, 192);
    scene->addChild(onScreen);
    RefPtr<RenderTexture> paint = RenderTexture::create(64, 64);
    bool painted = false;
    // Painting from inside the frame, before the visit, as a touch handler does.
    scene->schedule(
        [&](float) {
            paint->begin();
            Sprite* stamp = Sprite::create("red.png");
            stamp->visit(*renderer, AffineTransform::identity());
            paint->end();
            painted = true;
        },
        "paint", 0, 0, 0);
    engine::Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < 3 && !painted; ++i) step(1);
    ASSERT_TRUE(painted);
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);  // the render texture, not the screen
    EXPECT_TRUE(near(fromBottom(paint->readPixels(), 10, 10), kRed, 0));
    step(1);
    EXPECT_EQ(renderer->getDrawCallCount(), 0u);

    renderer->setDrawsScreenEveryFrame(true);
    step(1);
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
}

TEST_F(RendererTest, AScreenshotIsTheSceneAtTheFramesPixelSizeWithAlpha) {
    installRenderer(Size(512, 384));  // half the design size: the design space is scaled to fit
    rendertest::writePng(assets, "red.png", solid(100, 100, kRed));
    engine::Scene* scene = engine::Scene::create();
    Sprite* s = Sprite::create("red.png");
    s->setPosition(256, 192);  // covers design [206, 306) x [142, 242)
    scene->addChild(s);
    engine::LayerColor* veil = engine::LayerColor::create({255, 255, 255, 128});
    veil->setContentSize(Size(1024, 192));  // the bottom quarter
    scene->addChild(veil);
    engine::Director::getInstance()->runWithScene(scene);
    step(1);
    const uint64_t framesBefore = engine::Director::getInstance()->getTotalFrames();

    const std::string path = writable.path + "shot.png";
    ASSERT_TRUE(engine::saveScreenshot(path));
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), framesBefore);
    EXPECT_TRUE(logs().empty());
    std::string png;
    engine::FileUtils::readFile(path, png);
    const auto shot = engine::decodePng(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 512);
    EXPECT_EQ(shot->height, 384);
    EXPECT_TRUE(near(fromBottom(*shot, 128, 96), kRed));           // the sprite's middle
    EXPECT_TRUE(near(fromBottom(*shot, 104, 96), kRed));           // its left edge at pixel 103
    EXPECT_TRUE(near(fromBottom(*shot, 101, 96), kClear, 0));      // nothing drawn: transparent
    EXPECT_TRUE(near(fromBottom(*shot, 128, 80), {255, 127, 127, 255}));  // red under the veil
    EXPECT_TRUE(near(fromBottom(*shot, 400, 20), {128, 128, 128, 128}));  // the veil alone
}

// Start-up sets the design resolution on the view after the view and the renderer exist: the
// frames and screenshots after that show the new design space over the whole screen.
TEST_F(RendererTest, TheScreenFollowsADesignResolutionSetAfterTheRenderer) {
    rendertest::writePng(assets, "red.png", solid(100, 100, kRed));
    engine::Director* director = engine::Director::getInstance();
    engine::Stage::get().view()->setDesignResolutionSize(512, 384, engine::ResolutionPolicy::ExactFit);
    engine::Scene* scene = engine::Scene::create();
    Sprite* s = Sprite::create("red.png");
    s->setPosition(256, 192);  // design [206, 306) x [142, 242): pixels [412, 612) x [284, 484)
    scene->addChild(s);
    director->runWithScene(scene);
    step(1);

    engine::Image shot;
    ASSERT_TRUE(director->captureScreen(shot));
    EXPECT_TRUE(near(fromBottom(shot, 512, 384), kRed));
    EXPECT_TRUE(near(fromBottom(shot, 414, 286), kRed));
    EXPECT_TRUE(near(fromBottom(shot, 410, 384), kClear, 0));
    EXPECT_TRUE(near(fromBottom(shot, 614, 384), kClear, 0));
}

TEST_F(RendererTest, TexturesAndRenderTextureContentOutliveTheirRenderer) {
    rendertest::writePng(assets, "red.png", solid(10, 10, kRed));
    RefPtr<Sprite> s = Sprite::create("red.png");
    s->setPosition(5, 5);
    RefPtr<RenderTexture> kept = RenderTexture::create(10, 10);
    kept->begin();
    s->visit(*renderer, AffineTransform::identity());
    kept->end();
    renderer->render();

    installRenderer(Size(1024, 768));  // the first renderer and its context are gone
    EXPECT_TRUE(near(fromBottom(kept->readPixels(), 5, 5), kRed, 0));
    EXPECT_TRUE(near(fromBottom(drawInto(10, 10, {s.get()}), 5, 5), kRed, 0));
}

// ---- clipping

class ClipTest : public RendererTest {
protected:
    void fillRect(const Rect& r, Color4B c) {
        renderer->drawSolidRect(AffineTransform::translation(r.origin.x, r.origin.y), r.size, c);
    }
    void fillAll(Color4B c) { fillRect(Rect(0, 0, kSide, kSide), c); }
    // A transparent kSide x kSide picture with the pixel box [x0, x1) x [y0, y1) (y from the
    // bottom) painted.
    static Image expected(std::initializer_list<std::pair<engine::Rect, Color4B>> boxes) {
        Image image = solid(kSide, kSide, {0, 0, 0, 0});
        for (const auto& [box, c] : boxes)
            rendertest::fill(image, int(box.getMinX()), kSide - int(box.getMaxY()), int(box.getMaxX()),
                             kSide - int(box.getMinY()), c);
        return image;
    }
    static ::testing::AssertionResult samePixels(const Image& actual, const Image& wanted) {
        if (actual.width != wanted.width || actual.height != wanted.height)
            return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x) {
                const Color4B a = fromBottom(actual, x, y), w = fromBottom(wanted, x, y);
                if (!near(a, w, 0))
                    return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << near(a, w, 0).message();
            }
        return ::testing::AssertionSuccess();
    }
    // Draws into a fresh transparent kSide x kSide render texture and reads it back.
    template <class F>
    Image paint(F&& draw) {
        RenderTexture* rt = RenderTexture::create(kSide, kSide);
        rt->beginWithClear(0, 0, 0, 0);
        draw();
        rt->end();
        return rt->readPixels();
    }
    static constexpr int kSide = 40;
};

TEST_F(ClipTest, AQuadIsCutExactlyWhereAQuadOfTheClipWouldEnd) {
    // A pixel is inside when its centre is: 10.4 starts at pixel 10, 10.6 at pixel 11.
    const struct {
        Rect clip;
        Rect pixels;  // what a quad over the whole target keeps
    } cases[] = {
        {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
        {Rect(10.4f, 9.6f, 10.2f, 10.8f), Rect(10, 10, 11, 10)},
        {Rect(10.6f, 30.2f, 0.3f, 5), Rect(11, 30, 0, 5)},  // less than a pixel wide: nothing
        {Rect(-20, -20, 30, 100), Rect(0, 0, 10, 40)},       // beyond the target
    };
    for (const auto& c : cases) {
        const Image clipped = paint([&] {
            renderer->pushClipRect(c.clip);
            fillAll(kRed);
            renderer->popClipRect();
        });
        EXPECT_TRUE(samePixels(clipped, expected({{c.pixels, kRed}}))) << c.clip.origin.x;
        EXPECT_TRUE(samePixels(clipped, paint([&] { fillRect(c.clip, kRed); }))) << c.clip.origin.x;
    }

    // A quad half inside: inside pixels drawn, outside not, the quad's own edge still holds.
    const Image half = paint([&] {
        renderer->pushClipRect(Rect(10, 10, 20, 20));
        fillRect(Rect(0, 0, 25, 40), kRed);
        renderer->popClipRect();
    });
    EXPECT_TRUE(near(fromBottom(half, 10, 20), kRed, 0));
    EXPECT_TRUE(near(fromBottom(half, 9, 20), kClear, 0));
    EXPECT_TRUE(near(fromBottom(half, 20, 29), kRed, 0));
    EXPECT_TRUE(near(fromBottom(half, 20, 30), kClear, 0));
    EXPECT_TRUE(samePixels(half, expected({{Rect(10, 10, 15, 20), kRed}})));
}

TEST_F(ClipTest, NestedClipsIntersectAndEachPopRestoresTheOneBefore) {
    const Image out = paint([&] {
        renderer->pushClipRect(Rect(0, 0, 20, 40));
        renderer->pushClipRect(Rect(10, 10, 30, 30));
        fillAll(kRed);  // [10, 20) x [10, 40)
        renderer->pushClipRect(Rect(30, 0, 10, 40));
        fillAll(kGreen);  // disjoint from the outer clips: nothing
        renderer->popClipRect();
        renderer->popClipRect();
        fillRect(Rect(0, 0, 40, 5), kBlue);  // the outer clip again: [0, 20) x [0, 5)
        renderer->popClipRect();
        fillRect(Rect(30, 0, 10, 5), kWhite);  // unclipped
    });
    EXPECT_TRUE(samePixels(out, expected({{Rect(10, 10, 10, 30), kRed},
                                          {Rect(0, 0, 20, 5), kBlue},
                                          {Rect(30, 0, 10, 5), kWhite}})));
    EXPECT_TRUE(logs().empty());
}

TEST_F(ClipTest, TheClipHoldsAcrossCustomCommandsThatChangeTheScissorThemselves) {
    GLboolean seenEnabled = GL_FALSE, seenAfterPop = GL_TRUE;
    GLint seenBox[4] = {};
    const Image out = paint([&] {
        renderer->pushClipRect(Rect(0, 0, 10, 40));
        renderer->addCustomCommand([&] {
            // The command finds the clip as the scissor, and leaves it spoilt.
            seenEnabled = glIsEnabled(GL_SCISSOR_TEST);
            glGetIntegerv(GL_SCISSOR_BOX, seenBox);
            glDisable(GL_SCISSOR_TEST);
        });
        fillRect(Rect(0, 0, 40, 20), kRed);
        renderer->popClipRect();
        renderer->addCustomCommand([&] {
            seenAfterPop = glIsEnabled(GL_SCISSOR_TEST);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
        });
        fillRect(Rect(0, 30, 40, 10), kBlue);  // unclipped, whatever the command left
    });
    EXPECT_TRUE(seenEnabled);
    EXPECT_EQ(std::vector<GLint>(seenBox, seenBox + 4), (std::vector<GLint>{0, 0, 10, 40}));
    EXPECT_FALSE(seenAfterPop);
    EXPECT_TRUE(samePixels(out, expected({{Rect(0, 0, 10, 20), kRed}, {Rect(0, 30, 40, 10), kBlue}})));
}

TEST_F(ClipTest, ARenderTargetBegunInsideAClipIsUnclippedAndClearsIgnoreTheClip) {
    RefPtr<RenderTexture> inner = RenderTexture::create(kSide, kSide);
    const Image outer = paint([&] {
        renderer->pushClipRect(Rect(0, 0, 10, 40));
        fillAll(kRed);                        // the scissor is on now ...
        renderer->clearTarget({0, 0, 1, 1});  // ... and the whole target is cleared
        inner->beginWithClear(0, 0, 0, 0);
        EXPECT_EQ(renderer->getClipRect(), std::nullopt);
        fillAll(kRed);
        inner->end();
        EXPECT_EQ(renderer->getClipRect(), Rect(0, 0, 10, 40));
        fillAll(kGreen);  // the outer clip again
        renderer->popClipRect();
    });
    EXPECT_TRUE(samePixels(outer, expected({{Rect(0, 0, 40, 40), kBlue}, {Rect(0, 0, 10, 40), kGreen}})));
    EXPECT_TRUE(samePixels(inner->readPixels(), expected({{Rect(0, 0, 40, 40), kRed}})));
}

TEST_F(ClipTest, AClipChangeSplitsTheBatchAndAClipWithNoAreaDrawsNothing) {
    enum Op { Draw, Clip, Inner, NoArea, Pop };
    const struct {
        const char* what;
        std::vector<Op> ops;
        unsigned drawCalls;
    } cases[] = {
        {"no clip", {Draw, Draw, Draw}, 1},
        {"a clip between", {Draw, Draw, Clip, Draw, Draw, Pop, Draw}, 3},
        {"nested clips", {Clip, Draw, Inner, Draw, Pop, Draw, Pop, Draw}, 4},
        {"the same clip nested changes nothing", {Clip, Draw, Clip, Draw, Pop, Draw, Pop}, 1},
        {"a clip pushed and popped with nothing inside", {Draw, Clip, Pop, Draw}, 1},
        // Nothing is drawn inside it, so the draws in the outer clip before and after it batch.
        {"a clip with no area", {Draw, Clip, Draw, NoArea, Draw, Draw, Pop, Draw, Pop, Draw}, 3},
    };
    for (const auto& c : cases) {
        RenderTexture* rt = RenderTexture::create(kSide, kSide);
        rt->begin();
        for (Op op : c.ops) {
            switch (op) {
                case Draw: fillAll(kWhite); break;
                case Clip: renderer->pushClipRect(Rect(5, 5, 10, 10)); break;
                case Inner: renderer->pushClipRect(Rect(8, 8, 10, 10)); break;
                case NoArea: renderer->pushClipRect(Rect(20, 20, 0, 10)); break;
                case Pop: renderer->popClipRect(); break;
            }
        }
        rt->end();
        renderer->render();
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawCalls) << c.what;
    }
}

// ---- without pixels

class NullRendererTest : public rendertest::AssetFixture {};

// A context that never works.
class BrokenContext : public engine::GLContext {
public:
    bool makeCurrent() override { return false; }
    void swapBuffers() override {}
    Size framebufferSize() const override { return {64, 64}; }
    bool presentsFrames() const override { return false; }
};

TEST_F(NullRendererTest, WithoutAContextTheGameRunsOnWithoutPixels) {
    auto renderer = engine::createRenderer(nullptr);
    EXPECT_FALSE(renderer->hasPixels());
    EXPECT_EQ(logs(), std::vector<std::string>{"renderer: no OpenGL ES context; running without pixels"});
    trace.clear();
    renderer = engine::createRenderer(std::make_unique<BrokenContext>());
    EXPECT_FALSE(renderer->hasPixels());
    EXPECT_EQ(logs(), std::vector<std::string>{
                          "renderer: the OpenGL ES context cannot be made current; running without pixels"});

    // The director's null renderer: no screenshot, a clear message, no file.
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    step(1);
    trace.clear();
    EXPECT_FALSE(engine::saveScreenshot(writable.path + "shot.png"));
    EXPECT_EQ(logs(), std::vector<std::string>{
                          "screenshot \"" + writable.path + "shot.png\" failed: no pixels without an OpenGL ES context"});
    EXPECT_TRUE(writable.entries().empty());

    // Commands queued into a render target still run, in order, when the queue is executed;
    // what targets the screen is dropped.
    engine::Renderer& null = engine::Stage::get().renderer();
    std::vector<std::string> ran;
    null.addCustomCommand([&] { ran.push_back("screen"); });
    RenderTexture* rt = RenderTexture::create(4, 4);
    rt->begin();
    null.addCustomCommand([&] { ran.push_back("first"); });
    null.addReadPixelCommand(0, 0, [&](Color4B c) { ran.push_back(c == kClear ? "zero pixel" : "pixel"); });
    rt->end();
    EXPECT_TRUE(ran.empty());
    null.render();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "zero pixel"}));
    EXPECT_TRUE(rt->readPixels().empty());
}

TEST_F(NullRendererTest, TheClipStackIsKeptPerTarget) {
    engine::NullRenderer null;
    EXPECT_EQ(null.getClipRect(), std::nullopt);
    null.pushClipRect(Rect(0, 0, 20, 40));
    null.pushClipRect(Rect(10, 10, 30, 10));
    EXPECT_EQ(null.getClipRect(), Rect(10, 10, 10, 10));
    EXPECT_EQ(null.getClipDepth(), 2u);

    RefPtr<engine::Texture2D> texture = engine::Texture2D::createRenderTarget(4, 4);
    null.pushTarget({texture.get(), engine::Projection::ortho(Size(4, 4)), {0, 0, 4, 4}});
    EXPECT_EQ(null.getClipRect(), std::nullopt);
    null.popClipRect();  // nothing pushed here: ignored, the outer clip is untouched
    EXPECT_EQ(logs(), std::vector<std::string>{"renderer: a clip popped with none pushed into the current target; ignored"});
    null.pushClipRect(Rect(0, 0, 1, 1));
    null.popTarget();  // the target's clips go with it
    EXPECT_EQ(null.getClipRect(), Rect(10, 10, 10, 10));

    // Disjoint, empty, negative or NaN: no area, whatever is pushed inside.
    for (Rect r : {Rect(50, 50, 5, 5), Rect(12, 12, 0, 5), Rect(12, 12, -5, 5), Rect(12, 12, NAN, 5)}) {
        null.pushClipRect(r);
        EXPECT_EQ(null.getClipRect(), Rect()) << r.origin.x << " " << r.size.width;
        null.pushClipRect(Rect(0, 0, 100, 100));
        EXPECT_EQ(null.getClipRect(), Rect());
        null.popClipRect();
        null.popClipRect();
    }
    EXPECT_EQ(null.getClipRect(), Rect(10, 10, 10, 10));

    // Clips left pushed into the screen end with the frame.
    trace.clear();
    null.endFrame();
    EXPECT_EQ(null.getClipDepth(), 0u);
    EXPECT_EQ(logs(), std::vector<std::string>{"renderer: 2 clip(s) pushed and not popped; popped now"});
}

}  // namespace
