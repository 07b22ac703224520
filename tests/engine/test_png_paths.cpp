// PNG decoding gives the same pixels whichever way a file goes through the decoder: files made
// here with every colour type the quick path takes, every row filter, odd widths and split
// IDAT chunks decode exactly as spng decodes them (then premultiplied), and so do the files the
// quick path leaves to spng. Premultiplication matches the rounding formula for every pair.
#include <gtest/gtest.h>

#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "render/Image.h"

namespace {

using engine::Image;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data, bool badCrc = false) {
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    put32(out, uint32_t(crc) ^ (badCrc ? 1u : 0u));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

struct PngLayout {
    int width, height, colourType;
    int idatParts = 1;          // the stream split over this many IDAT chunks
    bool textChunk = false;     // an ancillary chunk before the pixels
    bool badCrc = false;        // the first IDAT's CRC wrong
};

int channelsOf(int colourType) { return colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4; }

// A file of pseudo-random pixels whose rows cycle through the five filters.
std::vector<uint8_t> makePng(const PngLayout& layout) {
    const int bpp = channelsOf(layout.colourType);
    const size_t stride = size_t(layout.width) * size_t(bpp);
    std::vector<uint8_t> pixels(stride * size_t(layout.height));
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Runs and noise, so that every filter meets both.
        pixels[i] = (i / 7) % 3 == 0 ? uint8_t(i / 97) : uint8_t(seed >> 16);
    }
    std::vector<uint8_t> raw;
    const std::vector<uint8_t> zeros(stride, 0);
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = &pixels[size_t(y) * stride];
        const uint8_t* prior = y ? &pixels[size_t(y - 1) * stride] : zeros.data();
        const int filter = y % 5;
        raw.push_back(uint8_t(filter));
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(bpp) ? row[i - size_t(bpp)] : 0, b = prior[i];
            const int c = i >= size_t(bpp) ? prior[i - size_t(bpp)] : 0;
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            raw.push_back(uint8_t(row[i] - predicted));
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), uLong(raw.size()), 6);
    z.resize(size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(layout.width));
    put32(ihdr, uint32_t(layout.height));
    ihdr.insert(ihdr.end(), {8, uint8_t(layout.colourType), 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    if (layout.textChunk) {
        const std::string text = std::string("Comment") + '\0' + "made by a test";
        chunk(out, "tEXt", {text.begin(), text.end()});
    }
    const size_t part = (z.size() + size_t(layout.idatParts) - 1) / size_t(layout.idatParts);
    for (size_t at = 0; at < z.size(); at += part) {
        const size_t end = std::min(z.size(), at + part);
        chunk(out, "IDAT", {z.begin() + long(at), z.begin() + long(end)}, layout.badCrc && at == 0);
    }
    chunk(out, "IEND", {});
    return out;
}

// What spng alone makes of the file, premultiplied.
std::optional<std::vector<uint8_t>> spngPixels(const std::vector<uint8_t>& file) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    size_t size = 0;
    std::optional<std::vector<uint8_t>> out;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<uint8_t> pixels(size);
        if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0) {
            engine::premultiplyAlpha(pixels);
            out = std::move(pixels);
        }
    }
    spng_ctx_free(ctx);
    return out;
}

TEST(PngPaths, EveryKindOfFileDecodesAsSpngDecodesIt) {
    const PngLayout layouts[] = {
        {1, 1, 6},   {7, 11, 6},  {64, 33, 6, 3}, {17, 9, 2}, {5, 12, 2, 2}, {9, 10, 0},
        {1, 6, 0},   {13, 7, 4},  {3, 15, 4, 4},  // every colour type, one to four IDAT chunks
        {20, 10, 6, 1, true}, {20, 10, 2, 1, true},  // another chunk: spng's own way
    };
    for (const PngLayout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height) + " type " +
                     std::to_string(layout.colourType) + " parts " + std::to_string(layout.idatParts));
        const std::vector<uint8_t> file = makePng(layout);
        const auto expected = spngPixels(file);
        ASSERT_TRUE(expected);
        const auto got = engine::decodePng(file);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, layout.width);
        EXPECT_EQ(got->height, layout.height);
        EXPECT_TRUE(got->pixels == *expected);
    }
}

TEST(PngPaths, DamagedFilesAreRefusedEitherWay) {
    std::vector<uint8_t> file = makePng({16, 16, 6, 2, false, true});
    EXPECT_FALSE(engine::decodePng(file)) << "a wrong CRC";
    file = makePng({16, 16, 6, 2});
    std::vector<uint8_t> cut(file.begin(), file.end() - 12);  // no IEND
    EXPECT_EQ(bool(engine::decodePng(cut)), bool(spngPixels(cut)));
    cut.assign(file.begin(), file.begin() + long(file.size() / 2));
    EXPECT_FALSE(engine::decodePng(cut)) << "the pixels cut short";
    // A filter type past the last one: the stream is rewritten with row 0 filtered as type 9.
    std::vector<uint8_t> raw(1 + 4 * 2, 0);
    raw[0] = 9;
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), uLong(raw.size()), 6);
    z.resize(size);
    std::vector<uint8_t> bad = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, 2);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(bad, "IHDR", ihdr);
    chunk(bad, "IDAT", z);
    chunk(bad, "IEND", {});
    EXPECT_FALSE(engine::decodePng(bad));
    EXPECT_FALSE(spngPixels(bad));
}

TEST(PngPaths, PremultiplyRoundsEveryColourAndAlphaPair) {
    // Every (colour, alpha) pair, in runs long enough for the wide path and a ragged tail.
    std::vector<uint8_t> rgba;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) rgba.insert(rgba.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    rgba.insert(rgba.end(), {200, 100, 50, 77, 9, 8, 7, 250});
    std::vector<uint8_t> expected = rgba;
    for (size_t i = 0; i < expected.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) expected[i + k] = uint8_t((expected[i + k] * expected[i + 3] + 127) / 255);
    engine::premultiplyAlpha(rgba);
    EXPECT_TRUE(rgba == expected);
}

}  // namespace
