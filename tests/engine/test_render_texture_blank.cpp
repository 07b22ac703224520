// A render texture nothing has been drawn into is transparent without costing the GPU anything:
// it is neither drawn nor made a surface until its first begin(), shows exactly what is under
// it, and a clear to transparent makes it so again.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using engine::Image;
using engine::RenderTexture;
using rendertest::solid;

using BlankRenderTextureTest = rendertest::PixelFixture;

TEST_F(BlankRenderTextureTest, IsNotDrawnUntilSomethingIsDrawnIntoIt) {
    rendertest::writePng(assets, "bg.png", solid(1024, 768, {40, 90, 200, 255}));
    rendertest::writePng(assets, "dot.png", solid(16, 16, {255, 0, 0, 255}));
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::Sprite* bg = engine::Sprite::create("bg.png");
    bg->setPosition(512, 384);
    scene->addChild(bg);
    RenderTexture* layer = RenderTexture::create(1024, 768);
    layer->setPosition(512, 384);
    scene->addChild(layer);

    Image blank, painted, cleared;
    ASSERT_TRUE(capture(scene.get(), blank));
    EXPECT_TRUE(layer->isBlank());
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);  // the background alone
    EXPECT_EQ(layer->getTexture()->gpu().texture, 0u) << "no surface made for a blank layer";
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(blank, 100, 100), {40, 90, 200, 255}, 0));

    engine::RefPtr<engine::Sprite> dot = engine::Sprite::create("dot.png");
    dot->setPosition(100, 100);
    layer->begin();
    dot->visit(*renderer, engine::AffineTransform::identity());
    layer->end();
    EXPECT_FALSE(layer->isBlank());
    ASSERT_TRUE(capture(scene.get(), painted));
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(painted, 100, 100), {255, 0, 0, 255}));

    // Cleared to a colour it is not blank; cleared to transparent it is again, and the screen is
    // what it was before anything was painted.
    layer->clear(0, 0, 0, 0.5f);
    EXPECT_FALSE(layer->isBlank());
    layer->clear(0, 0, 0, 0);
    EXPECT_TRUE(layer->isBlank());
    ASSERT_TRUE(capture(scene.get(), cleared));
    EXPECT_EQ(cleared.pixels, blank.pixels);
    EXPECT_TRUE(layer->readPixels().pixels == Image(1024, 768).pixels);
}

}  // namespace
