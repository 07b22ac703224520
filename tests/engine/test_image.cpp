// PNG and JPEG decoding and encoding: premultiplied in memory, straight alpha in PNG files, JPEG
// files opaque, and broken files refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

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

// ---- JPEG -------------------------------------------------------------------------------

namespace {

// A picture with smooth gradients, as JPEG suits, and a different ramp in each channel so that
// a channel out of place shows. Opaque: JPEG has no alpha.
Image photo(bool grey) {
    Image image(48, 40);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            p[0] = uint8_t(40 + x * 4);
            p[1] = grey ? p[0] : uint8_t(30 + y * 5);
            p[2] = grey ? p[0] : uint8_t(200 - x * 2 - y);
            p[3] = 255;
        }
    return image;
}

// The picture written by libjpeg directly (not through the engine's encoder).
std::vector<uint8_t> writeJpeg(const Image& image, bool progressive, bool grey) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t* src = image.at(0, int(info.next_scanline));
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < info.input_components; ++c) row[size_t(x * info.input_components + c)] = src[x * 4 + c];
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The start-of-frame marker's type (0xC0 baseline, 0xC2 progressive) and its component count.
std::pair<int, int> frameOf(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1 || jpeg[i + 1] == 0xC2))
            return {jpeg[i + 1], jpeg[i + 9]};
    return {0, 0};
}

// How far a decoded JPEG is from the same picture decoded from PNG: the largest and the mean
// difference of a channel.
void expectWithinJpegError(const Image& jpeg, const Image& png) {
    ASSERT_EQ(jpeg.width, png.width);
    ASSERT_EQ(jpeg.height, png.height);
    int largest = 0;
    double total = 0;
    for (size_t i = 0; i < png.pixels.size(); ++i) {
        const int d = std::abs(int(jpeg.pixels[i]) - int(png.pixels[i]));
        largest = std::max(largest, d);
        total += d;
    }
    EXPECT_LE(largest, 16);
    EXPECT_LE(total / double(png.pixels.size()), 1.5);
}

}  // namespace

TEST(Jpeg, EachKindDecodesToThePicturesPixels) {
    const struct {
        const char* what;
        bool progressive, grey;
        int frame, components;
    } cases[] = {
        {"baseline colour", false, false, 0xC0, 3},
        {"progressive colour", true, false, 0xC2, 3},
        {"greyscale", false, true, 0xC0, 1},
        {"progressive greyscale", true, true, 0xC2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image source = photo(c.grey);
        const auto png = engine::decodeImage(bytes(*engine::encodePng(source)));
        ASSERT_TRUE(png);
        const std::vector<uint8_t> jpeg = writeJpeg(source, c.progressive, c.grey);
        EXPECT_EQ(frameOf(jpeg), std::make_pair(c.frame, c.components));
        std::string error;
        const auto decoded = engine::decodeImage(jpeg, &error);  // told apart from PNG by its bytes
        ASSERT_TRUE(decoded) << error;
        expectWithinJpegError(*decoded, *png);
        for (size_t a = 3; a < decoded->pixels.size(); a += 4) ASSERT_EQ(decoded->pixels[a], 255);

        // The engine's own encoder (the asset generator's) writes the same kind of file.
        const auto own = engine::encodeJpeg(source, {95, c.progressive, c.grey});
        ASSERT_TRUE(own);
        const std::vector<uint8_t> ownBytes = bytes(*own);
        EXPECT_EQ(frameOf(ownBytes), std::make_pair(c.frame, c.components));
        const auto ownDecoded = engine::decodeJpeg(ownBytes);
        ASSERT_TRUE(ownDecoded);
        expectWithinJpegError(*ownDecoded, *png);
    }
}

TEST(Jpeg, BrokenFilesAreRefusedWhole) {
    const std::vector<uint8_t> good = writeJpeg(photo(false), false, false);
    const std::vector<uint8_t> progressive = writeJpeg(photo(false), true, false);
    auto cut = [](const std::vector<uint8_t>& v, size_t n) { return std::vector<uint8_t>(v.begin(), v.begin() + long(n)); };
    // A frame header claiming a picture too large to be decoded.
    std::vector<uint8_t> huge = good;
    for (size_t i = 2; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0x23;  // 9000 x 9000
            huge[i + 6] = huge[i + 8] = 0x28;
            break;
        }
    // Scrambled entropy-coded data after the headers.
    std::vector<uint8_t> scrambled = good;
    for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i) scrambled[i] = uint8_t(i * 37);

    const struct {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"the marker only", cut(good, 3)},
        {"cut inside the headers", cut(good, 60)},
        {"cut inside the picture", cut(good, good.size() * 2 / 3)},
        {"progressive cut between scans", cut(progressive, progressive.size() * 2 / 3)},
        {"no end marker", cut(good, good.size() - 2)},
        {"garbage after the marker", bytes("\xFF\xD8\xFF this is not a picture at all, only words")},
        {"scrambled picture data", scrambled},
        {"too large", huge},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::decodeJpeg(c.data, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(engine::decodeImage(c.data)) << c.what;
    }
}
