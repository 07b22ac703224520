// PNG decoding and encoding: premultiplied in memory, straight alpha in files, and broken files
// refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/Image.h"

namespace {

using engine::Image;
using rendertest::solid;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A 5 x 3 picture with opaque, half and fully transparent pixels.
Image sample() {
    Image image = solid(5, 3, {200, 100, 50, 255});
    rendertest::fill(image, 1, 0, 3, 1, {255, 0, 0, 128});
    rendertest::fill(image, 0, 2, 5, 3, {10, 20, 30, 0});
    rendertest::fill(image, 4, 1, 5, 2, {0, 255, 255, 1});
    return image;
}

uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

TEST(Png, SavedWithStraightAlphaAndReadBackPremultiplied) {
    const Image image = sample();
    // In memory the colour is premultiplied: half-transparent red is (128, 0, 0, 128).
    EXPECT_EQ(std::vector<uint8_t>(image.at(1, 0), image.at(1, 0) + 4), (std::vector<uint8_t>{128, 0, 0, 128}));

    const auto png = engine::encodePng(image);
    ASSERT_TRUE(png);
    const auto raw = rendertest::rawPngPixels(*png);
    ASSERT_EQ(raw.size(), 5u * 3u * 4u);
    // The file has straight alpha like any PNG: full red at half alpha.
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 4, raw.begin() + 8), (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 4), (std::vector<uint8_t>{200, 100, 50, 255}));

    const auto back = engine::decodePng(bytes(*png));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->pixels, image.pixels);
}

// Dividing the alpha out and multiplying it in again gives back every premultiplied value, so
// a picture survives any number of saves and loads.
TEST(Png, PremultipliedValuesSurviveTheRoundTripExactly) {
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c <= a; ++c) {
            uint8_t px[4] = {uint8_t(c), uint8_t(c / 2), 0, uint8_t(a)};
            const std::vector<uint8_t> before(px, px + 4);
            engine::unpremultiplyAlpha(px);
            engine::premultiplyAlpha(px);
            ASSERT_EQ(std::vector<uint8_t>(px, px + 4), before) << "c=" << c << " a=" << a;
        }
    }
}

TEST(Png, BrokenFilesAreRefusedWhole) {
    const std::string good = *engine::encodePng(sample());
    // The image data chunk: its length at 33, type at 37, data from 41.
    ASSERT_EQ(good.substr(37, 4), "IDAT");

    std::string badCrc = good;
    badCrc[29] ^= 0x01;  // the header's checksum
    std::string badData = good;
    badData[45] ^= 0x55;  // inside the compressed pixels: the chunk checksum no longer matches
    std::string badSignature = good;
    badSignature[1] = 'Q';

    // A header claiming a picture too large to be decoded, with a valid checksum.
    std::string huge = good;
    const uint8_t side[4] = {0x00, 0x01, 0x00, 0x00};  // 65536
    std::memcpy(&huge[16], side, 4);
    std::memcpy(&huge[20], side, 4);
    const uint32_t crc = crc32(reinterpret_cast<const uint8_t*>(huge.data()) + 12, 17);
    const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::memcpy(&huge[29], crcBytes, 4);

    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and then some more bytes than a signature"},
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, 20)},
        {"header without image data", good.substr(0, 33)},
        {"cut inside the image data", good.substr(0, 45)},
        {"bad header checksum", badCrc},
        {"corrupt image data", badData},
        {"bad signature", badSignature},
        {"too large", huge},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::decodePng(bytes(c.data), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
