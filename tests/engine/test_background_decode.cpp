// Pictures decoded on worker threads: the texture is handed out at once with the header's size,
// its pixels are exactly what decoding on the spot gives, and a file that only turns out broken
// while its pixels are decoded is reported once, in the frame, and not kept.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "RenderTestSupport.h"
#include "render/BackgroundDecode.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using engine::TextureCache;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The file with a byte of its first IDAT's zlib stream changed and the chunk's CRC made right
// again, so that only inflating it tells.
std::string damagedStream(std::string png) {
    for (size_t pos = 8; pos + 12 <= png.size();) {
        auto* p = reinterpret_cast<uint8_t*>(png.data() + pos);
        const uint32_t length = be32(p);
        if (std::memcmp(p + 4, "IDAT", 4) == 0 && length > 8) {
            p[8 + length / 2] ^= 0x5a;
            p[8 + 2] ^= 0xff;  // the first block's header too: no longer a valid block
            const uint32_t crc = uint32_t(crc32(0, p + 4, uInt(4 + length)));
            for (int i = 0; i < 4; ++i) p[8 + length + i] = uint8_t(crc >> (24 - 8 * i));
            return png;
        }
        pos += 12 + length;
    }
    return png;
}

// A picture of noise, different for every seed.
engine::Image noise(int w, int h, uint32_t seed) {
    engine::Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        image.pixels[i] = uint8_t(seed >> 16);
    }
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

class BackgroundDecodeTest : public rendertest::AssetFixture {
protected:
    // Worker threads even in a sanitizer build (which has none by default): when this test is
    // the first of its process to decode, as each test is when the suite runs a test a process.
    static void SetUpTestSuite() { setenv("NURSERY_DECODE_THREADS", "3", 0); }

    TextureCache* cache = TextureCache::getInstance();
};

TEST_F(BackgroundDecodeTest, PixelsAreWhatDecodingOnTheSpotGives) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(std::string("p").append(std::to_string(i)).append(".png"));
        rendertest::writePng(assets, files.back(), noise(37 + i * 11, 23 + i * 7, uint32_t(i)));
    }
    std::vector<engine::RefPtr<engine::Texture2D>> textures;
    for (const auto& file : files) {
        textures.emplace_back(cache->addImage(file));
        EXPECT_TRUE(textures.back()->isDecoding()) << file;
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(engine::BackgroundDecode::workerCount(), 1u);
#endif
    // Sizes are known before the pixels.
    EXPECT_EQ(textures[3]->getContentSize(), engine::Size(37 + 33, 23 + 21));
    cache->finishDecoding();
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_FALSE(textures[i]->isDecoding());
        std::vector<uint8_t> bytes;
        ASSERT_EQ(engine::FileUtils::readFile(assets.path + "/" + files[i], bytes), engine::FileUtils::ReadStatus::Ok);
        const auto expected = engine::decodeImage(bytes);
        ASSERT_TRUE(expected);
        EXPECT_EQ(textures[i]->cpuPixels(), expected->pixels);
    }
    EXPECT_TRUE(logs().empty());

    // A texture dropped while its picture is still queued or being decoded is simply gone.
    rendertest::writePng(assets, "dropped.png", noise(300, 300, 99));
    cache->addImage("dropped.png");
    cache->removeAllTextures();
    engine::AutoreleasePool::instance().drain();
}

TEST_F(BackgroundDecodeTest, AStreamBrokenUnderSoundChecksumsIsReportedInTheFrameAndNotKept) {
    assets.write("broken.png", damagedStream(*engine::encodePng(noise(64, 32, 5))));
    auto* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    step();
    for (int attempt = 0; attempt < 2; ++attempt) {
        trace.clear();
        engine::Sprite* sprite = engine::Sprite::create("broken.png");
        director->getRunningScene()->addChild(sprite);
        // Its header is sound: the size is the header's, and nothing is known to be wrong yet.
        EXPECT_EQ(sprite->getContentSize(), engine::Size(64, 32));
        EXPECT_TRUE(logs().empty());
        step();
        // Reported once a session, however often it is asked for again.
        EXPECT_EQ(logs(), attempt == 0 ? std::vector<std::string>{"asset unreadable: \"broken.png\""}
                                       : std::vector<std::string>{});
        EXPECT_EQ(cache->getTextureForKey("broken.png"), nullptr);
        EXPECT_FALSE(sprite->getTexture()->finishDecoding());
        EXPECT_TRUE(sprite->getTexture()->cpuPixels().empty());  // drawn transparent
        sprite->removeFromParent();
    }
}

}  // namespace
