// Pictures follow the screen: what no node uses is released once a change of scene is complete
// (not while a transition still shows the old scene), on a host's low-memory call, and when the
// decoded pictures pass the cache's budget; a released picture asked for again is decoded again.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/TextureCache.h"
#include "scene/Label.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/Transition.h"

namespace {

using engine::Director;
using engine::Scene;
using engine::Sprite;
using engine::TextureCache;
using rendertest::solid;

class TextureMemoryTest : public rendertest::AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        director = Director::getInstance();  // the fixture's set-up makes a new one
        for (const char* file : {"a.png", "b.png", "c.png", "d.png"}) rendertest::writePng(assets, file, solid(16, 8, {9, 9, 9, 255}));
    }
    void TearDown() override {
        cache->setBudgetBytes(TextureCache::kDefaultBudgetBytes);
        AssetFixture::TearDown();
    }
    // A scene showing the given pictures.
    static Scene* sceneOf(std::initializer_list<const char*> files) {
        Scene* scene = Scene::create();
        for (const char* file : files) scene->addChild(Sprite::create(file));
        return scene;
    }
    bool cached(const char* file) const { return cache->getTextureForKey(file) != nullptr; }

    TextureCache* cache = TextureCache::getInstance();
    Director* director = nullptr;
};

TEST_F(TextureMemoryTest, AChangeReleasesWhatTheNewSceneDoesNotShow) {
    director->runWithScene(sceneOf({"a.png", "b.png"}));
    step();
    // Built while the first is on show: both scenes' pictures are cached until the change.
    director->replaceScene(sceneOf({"b.png", "c.png"}));
    EXPECT_TRUE(cached("a.png") && cached("b.png") && cached("c.png"));
    step();
    EXPECT_FALSE(cached("a.png"));
    EXPECT_TRUE(cached("b.png") && cached("c.png"));
    EXPECT_EQ(cache->size(), 2u);
    EXPECT_EQ(cache->getHeldBytes(), 2u * 16 * 8 * 4);

    // Needed again: simply decoded again.
    const size_t decodes = cache->getDecodeCount();
    director->replaceScene(sceneOf({"a.png"}));
    EXPECT_EQ(cache->getDecodeCount(), decodes + 1);
    step();
    EXPECT_TRUE(cached("a.png"));
    EXPECT_EQ(cache->size(), 1u);

    // A pushed scene leaves the one under it on the stack: its pictures stay.
    director->pushScene(sceneOf({"d.png"}));
    step();
    EXPECT_TRUE(cached("a.png") && cached("d.png"));
    director->popScene();
    step();
    EXPECT_TRUE(cached("a.png"));
    EXPECT_FALSE(cached("d.png"));
}

TEST_F(TextureMemoryTest, AFadeKeepsTheOldScenesPicturesUntilItIsOver) {
    director->runWithScene(sceneOf({"a.png"}));
    step();
    director->replaceScene(engine::TransitionFade::create(0.5f, sceneOf({"b.png"})));
    const uint64_t releases = director->getMemoryReleases();
    int frames = 0;
    while (director->getMemoryReleases() == releases && frames < 120) {
        EXPECT_TRUE(cached("a.png")) << "frame " << frames << " of the fade";
        step();
        ++frames;
    }
    EXPECT_GE(frames, 29);  // half a second of frames, give or take the first
    EXPECT_FALSE(cached("a.png"));
    EXPECT_TRUE(cached("b.png"));
}

TEST_F(TextureMemoryTest, ALowMemoryCallReleasesWhatIsNotOnShowAtTheFramesEnd) {
    director->runWithScene(sceneOf({"a.png"}));
    step();
    // Asked for and not kept by any node: only the cache holds it.
    cache->addImage("b.png");
    engine::AutoreleasePool::instance().drain();
    // A call inside a frame waits for its end: a picture just handed out is not released under
    // the caller's hands.
    Sprite* late = nullptr;
    director->getRunningScene()->scheduleOnce(
        [&](float) {
            director->releaseUnusedMemory();
            engine::Texture2D* c = cache->addImage("c.png");
            EXPECT_TRUE(cached("b.png"));
            late = Sprite::createWithTexture(c);
            director->getRunningScene()->addChild(late);
        },
        "low memory", 0);
    step();
    EXPECT_FALSE(cached("b.png"));
    EXPECT_TRUE(cached("a.png") && cached("c.png"));
    // Between frames it acts at once; fonts no label uses go too.
    late->removeFromParent();
    director->releaseUnusedMemory();
    EXPECT_FALSE(cached("c.png"));
    EXPECT_TRUE(cached("a.png"));
    EXPECT_EQ(engine::Label::releaseUnusedFonts(), 0u);
}

TEST_F(TextureMemoryTest, PastTheBudgetTheLeastRecentlyAskedUnusedPicturesGoFirst) {
    constexpr size_t kPicture = 16 * 8 * 4;
    cache->setBudgetBytes(3 * kPicture);
    engine::RefPtr<Sprite> shown = Sprite::create("a.png");  // in use: never released
    cache->addImage("b.png");
    cache->addImage("c.png");
    engine::AutoreleasePool::instance().drain();
    cache->addImage("b.png");  // asked for again: now more recent than c
    engine::Texture2D* d = cache->addImage("d.png");
    // Released mid-frame, c lives on until the pool is drained; d, just decoded, stays.
    EXPECT_FALSE(cached("c.png"));
    EXPECT_TRUE(cached("a.png") && cached("b.png") && cached("d.png"));
    EXPECT_EQ(cache->getHeldBytes(), 3 * kPicture);
    EXPECT_EQ(d->getPixelsWide(), 16);
    engine::AutoreleasePool::instance().drain();

    // A budget smaller than what is in use keeps what is in use and nothing else.
    cache->setBudgetBytes(0);
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_TRUE(cached("a.png"));
}

}  // namespace
