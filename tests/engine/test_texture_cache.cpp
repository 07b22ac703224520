// The texture cache: one decode per file, sizes known without any GL context, and a missing or
// broken file giving an empty texture and one log line without being remembered.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"

namespace {

using engine::Size;
using engine::TextureCache;
using rendertest::solid;

class TextureCacheTest : public rendertest::AssetFixture {
protected:
    TextureCache* cache = TextureCache::getInstance();
};

TEST_F(TextureCacheTest, APictureShownByManyNodesIsDecodedOnce) {
    rendertest::writePng(assets, "ball.png", solid(30, 20, {255, 0, 0, 255}));
    const size_t before = cache->getDecodeCount();

    engine::Texture2D* texture = cache->addImage("ball.png");
    for (int i = 0; i < 5; ++i) {
        engine::Sprite* s = engine::Sprite::create("ball.png");
        EXPECT_EQ(s->getTexture(), texture);
        // The null renderer draws nothing, but sizes are the picture's.
        EXPECT_EQ(s->getContentSize(), Size(30, 20));
    }
    EXPECT_EQ(cache->getDecodeCount(), before + 1);
    EXPECT_EQ(cache->getTextureForKey("ball.png"), texture);
    EXPECT_TRUE(logs().empty());

    // A file in a search path shadows the packaged one: it is a different picture.
    engine::FileUtils::getInstance()->setSearchPaths({writable.path});
    rendertest::writePng(writable, "ball.png", solid(8, 8, {0, 0, 255, 255}));
    EXPECT_EQ(cache->addImage("ball.png")->getContentSize(), Size(8, 8));
    EXPECT_EQ(cache->getDecodeCount(), before + 2);

    // Unused textures can be dropped; used ones stay.
    engine::RefPtr<engine::Texture2D> held = cache->addImage("ball.png");
    engine::AutoreleasePool::instance().drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->getTextureForKey("ball.png"), held.get());
}

TEST_F(TextureCacheTest, ABadFileGivesAnEmptyTextureEachTimeAndOneLogLine) {
    const std::string good = *engine::encodePng(solid(4, 4, {1, 2, 3, 255}));
    const std::string jpeg = *engine::encodeJpeg(solid(16, 16, {1, 2, 3, 255}));
    assets.write("cut.png", good.substr(0, good.size() / 2));
    assets.write("junk.png", "this is not a picture");
    assets.write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    assets.write("junk.jpg", "\xFF\xD8\xFF and then no picture at all");
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"nowhere.png", "asset missing: \"nowhere.png\""},
        {"cut.png", "asset unreadable: \"cut.png\""},
        {"junk.png", "asset unreadable: \"junk.png\""},
        {"cut.jpg", "asset unreadable: \"cut.jpg\""},
        {"junk.jpg", "asset unreadable: \"junk.jpg\""},
    };
    for (const auto& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            trace.clear();
            engine::Texture2D* t = cache->addImage(c.file);
            ASSERT_NE(t, nullptr) << c.file;
            EXPECT_TRUE(t->isEmpty()) << c.file;
            EXPECT_EQ(t->getName(), c.file);
            // A missing file is said each time; a broken one once, however often it is asked for.
            const bool said = attempt == 0 || std::string_view(c.line).starts_with("asset missing");
            EXPECT_EQ(logs(), said ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.file;
        }
        EXPECT_EQ(cache->getTextureForKey(c.file), nullptr) << c.file;
    }

    // Nothing was remembered: once the file is whole it is found.
    assets.write("cut.png", good);
    EXPECT_EQ(cache->addImage("cut.png")->getContentSize(), Size(4, 4));
}

TEST_F(TextureCacheTest, APicturesFormatIsToldByItsBytesNotItsName) {
    assets.write("photo.png", *engine::encodeJpeg(solid(16, 8, {200, 40, 40, 255})));
    rendertest::writePng(assets, "drawing.jpg", solid(6, 4, {0, 0, 255, 128}));
    EXPECT_EQ(cache->addImage("photo.png")->getContentSize(), Size(16, 8));
    EXPECT_EQ(cache->addImage("drawing.jpg")->getContentSize(), Size(6, 4));
    EXPECT_TRUE(logs().empty());
}

}  // namespace
